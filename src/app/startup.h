#pragma once

#include <cstddef>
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

// Everything before the first frame, in two halves: what is opened and loaded
// once (folder, display, capture textures, pictures, tables; returns 0, or the
// exit status after printing one line to standard error), and what every pass
// of the timeline begins with: the first random draws, the music, the clock
// and the clear colour. `before_music` runs right before the music starts.
int open_and_load(DemoState& state);
// The same in steps, for a page that must stay responsive: the folder, the
// display and the capture textures, then one picture a call and the music
// last, which sets `done`. Each returns as open_and_load does.
int open_display();
int load_next(DemoState& state, size_t& step, bool& done);
void start_pass(DemoState& state, const std::function<void()>& before_music = {});
// Puts back everything a run of the timeline changes (the state's variables and
// tables, the random generator, the drawing state), keeping what was loaded.
void rewind_run(DemoState& state);
