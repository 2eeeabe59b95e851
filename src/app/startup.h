#pragma once

#include <cstddef>
#include <functional>

#include "app/exit_codes.h"
#include "scenes/demo_state.h"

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
