// The grid run surveyed on a thread of its own while the viewer's run draws.
// The thread owns the run's state while it surveys; a jump holds it between two
// of its frames to read the log and the checkpoints, and the viewer's frames
// never wait for it.
#pragma once

#include <cstdint>

#include "app/grid_state.h"

// Starts surveying `grid` (not begun) from the start to the timeline's end,
// from a copy of `viewer` (the viewer's thread calls this, between frames).
void start_grid_thread(GridRun& grid, const DemoState& viewer);
// Waits until the thread has surveyed through frame `last` (or to the end)
// and holds it there: the grid run is the caller's to read until released.
// Returns the frame the survey had got to when asked.
int64_t hold_grid_thread(GridRun& grid, int64_t last);
void release_grid_thread(GridRun& grid);
