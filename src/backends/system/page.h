// The web page around the canvas. A browser owns the main loop and allows sound
// only after a click, so the browser's entry point starts the demo from the
// page's start button and hands over one frame at a time.
#pragma once

#include <functional>

// Shows the start button; `start` runs when it is clicked (inside the click, so
// the sound output may open).
void page_wait_for_start(std::function<void()> start);
// Calls `frame` once per display refresh until it returns false, then `done`.
void page_run_frames(std::function<bool()> frame, std::function<void()> done);
// Shows the end screen; `play_again` runs when its button is clicked.
void page_show_end(std::function<void()> play_again);
