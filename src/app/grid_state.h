// The grid run's state (app/grid_run.h), and the survey's steps that move it
// on, on the viewer's thread or on a thread of its own (app/grid_thread.h).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/timeline.h"
#include "runtime/run_snapshot.h"
#include "seek/later_reads.h"
#include "seek/seek.h"

// A run's whole state before one of its frames.
struct RunCheckpoint {
    int64_t frame = 0;
    std::unique_ptr<DemoState> state;
    TimelineCursor cursor;
    RuntimeSnapshot runtime;
};

// The thread surveying a grid run, if one does; ending it stops the thread.
struct GridThread;
struct GridThreadEnd {
    void operator()(GridThread* thread) const;
};

struct GridRun {
    bool begun = false;
    bool finished = false;  // surveyed to the timeline's end
    int64_t frame = 0;      // the next frame to survey
    int64_t checkpoint_every = 1;  // frames
    std::unique_ptr<DemoState> state;
    TimelineCursor cursor;
    RuntimeSnapshot runtime;
    std::vector<RunCheckpoint> checkpoints;
    // The surveying thread's log; none while the viewer's thread surveys,
    // whose log survey_log() is.
    const SurveyLog* log = nullptr;
    // Once surveyed to the end, what a landing on each frame must leave.
    LaterReads later_reads;
    // Last, so it ends before the state it surveys goes.
    std::unique_ptr<GridThread, GridThreadEnd> thread;
};

// One checkpoint a second of the grid: a jump replays at most a second's
// frames unseen before the first it draws. About 150 kB each.
constexpr int32_t CHECKPOINT_EVERY_MS = 1000;
// In frames, on the viewer's thread (it asks the back end the rate).
int64_t grid_checkpoint_every();

// The run begun as a fresh start on the thread now surveying it, from
// `state`, a copy of the viewer's run (whose pictures and music it shares).
void grid_begin_here(GridRun& grid, std::unique_ptr<DemoState> state);
// One frame surveyed, after the checkpoint before it if one is due.
void grid_survey_step(GridRun& grid);
// Surveyed to the end: a checkpoint's worth of the later reads' walk over
// `log`, the grid's. True once that walk is done.
bool grid_later_reads_step(GridRun& grid, const SurveyLog& log);
// A copy of the run's state, to begin the grid run from.
std::unique_ptr<DemoState> grid_copy_of(const DemoState& state);
