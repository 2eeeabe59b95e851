// The web page around the canvas. A browser owns the main loop and allows sound
// only after a click, so the browser's entry point starts the demo from the
// page's start button and hands over one frame at a time.
#pragma once

#include <functional>

// Calls `slice` in tasks of their own until it returns false, then `done`:
// long work at load split, so that the page answers input between the slices.
void page_run_slices(std::function<bool()> slice, std::function<void()> done);
// Measures the display's refresh, then shows the start button. The click
// opens the page's sound output at `sound_rate` frames a second (browsers allow
// sound only from a click, and after a seek the music starts later, outside
// it) and runs `start`.
void page_wait_for_start(std::function<void()> start, int sound_rate);
// Whether the start screen's "dim flashing lights" switch is on.
bool page_dims_flashes();
// Calls `frame` on the refreshes the page's pacing picks (each one up to 85 Hz,
// 60 a second above; web/page.js) until it returns false, then `done`. A lost
// WebGL context stops the calls for good, `done` included.
void page_run_frames(std::function<bool()> frame, std::function<void()> done);
// Shows the end screen; `play_again` runs when its button is clicked.
void page_show_end(std::function<void()> play_again);
// The address's start time refused: the page says what it takes (seconds
// below last_second) and offers to play from the start.
void page_refuse_start(int last_second);
