#pragma once

#include "scenes/demo_state.h"

// Frames drawn (unshown) before a seek target, so the feedback textures hold
// what they would have held after drawing every frame.
constexpr int SEEK_DRAWN_FRAMES = 8;

// Exit statuses of start-up failures.
constexpr int EXIT_NO_DISPLAY = 255;
constexpr int EXIT_BAD_DATA = 1;

// Everything before the first frame: folder, display, capture textures, pictures,
// tables, first random draws, music and clock. Returns 0, or the exit status
// after printing one line to standard error. With `start_at_ms` the frames up to
// that scene time are fast-forwarded and the music starts there.
int start_up(DemoState& state, int32_t start_at_ms = 0);
