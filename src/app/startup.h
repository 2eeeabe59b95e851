#pragma once

#include <functional>

#include "scenes/demo_state.h"

// Exit statuses of start-up failures.
// -1 for a display that cannot be opened; a Unix shell sees its low byte, 255.
#ifdef _WIN32
constexpr int EXIT_NO_DISPLAY = -1;
#else
constexpr int EXIT_NO_DISPLAY = 255;
#endif
constexpr int EXIT_BAD_DATA = 1;

// Everything before the first frame: folder, display, capture textures, pictures,
// tables, first random draws, music and clock. Returns 0, or the exit status
// after printing one line to standard error.
int start_up(DemoState& state);
// Its two halves: what is opened and loaded once (returns as start_up does),
// and what a second run of the timeline repeats: the first draws, the music and
// the clock. `before_music` runs right before the music starts.
int open_and_load(DemoState& state);
void start_clock(DemoState& state, const std::function<void()>& before_music = {});
// Puts back everything a run of the timeline changes (the state's variables and
// tables, the random generator, the drawing state), keeping what was loaded.
void rewind_run(DemoState& state);
