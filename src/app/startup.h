#pragma once

#include "app/demo_state.h"

// Exit statuses of start-up failures.
constexpr int EXIT_NO_DISPLAY = 255;
constexpr int EXIT_BAD_DATA = 1;

// Everything before the first frame: folder, display, capture textures, pictures,
// tables, first random draws, music and clock. Returns 0, or the exit status
// after printing one line to standard error.
int start_up(DemoState& state);
