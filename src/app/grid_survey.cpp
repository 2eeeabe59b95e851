/*
 * Moves the grid run on one frame at a time, whichever thread calls. grid_begin_here must come
 * first; grid_survey_step then runs until finished is set, and only after that does
 * grid_later_reads_step walk the log.
 */
#include <algorithm>

#include "app/grid_state.h"
#include "app/startup.h"
#include "runtime/grid_seek.h"
#include "runtime/seek_control.h"

int64_t grid_checkpoint_every() {
    // At least 1, since checkpoint_due divides by it.
    return std::max<int64_t>(1, seek_frame_at(CHECKPOINT_EVERY_MS));
}

std::unique_ptr<DemoState> grid_copy_of(const DemoState& state) {
    return std::make_unique<DemoState>(state);
}

void grid_begin_here(GridRun& grid, std::unique_ptr<DemoState> state) {
    grid.state = std::move(state);
    // As a fresh start: rewind_run keeps what was loaded; the clock's start
    // draws the first random numbers (its music is held back and dropped).
    rewind_run(*grid.state);
    start_pass(*grid.state);
    grid.cursor = {};
    grid.begun = true;
}

namespace {

// With an interval of 60, frames 0, 60 and 120 are due. The second test keeps frame numbers
// strictly rising, as a jump's binary search needs.
bool checkpoint_due(const GridRun& grid) {
    return grid.frame % grid.checkpoint_every == 0 &&
           (grid.checkpoints.empty() || grid.checkpoints.back().frame < grid.frame);
}

}  // namespace

void grid_survey_step(GridRun& grid) {
    // Copied before timeline_frame changes the state.
    if (checkpoint_due(grid))
        grid.checkpoints.push_back(
            {grid.frame, grid_copy_of(*grid.state), grid.cursor, runtime_snapshot()});
    grid.finished = timeline_frame(*grid.state, grid.cursor).has_value();
    grid.frame = grid_survey_frame();
}

bool grid_later_reads_step(GridRun& grid, const SurveyLog& log) {
    if (!grid.later_reads.begun) later_reads_begin(grid.later_reads, log, grid.checkpoint_every);
    return later_reads_step(grid.later_reads, log, grid.checkpoint_every);
}
