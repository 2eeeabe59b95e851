// Live jumps rest on a second run of the timeline kept beside the viewer's:
// the grid run, where frame i reads frame i's time at the display's rate, run
// unseen in stretches between the viewer's frames and surveyed as a seek's
// survey is, with a checkpoint of its state every second. A jump to grid frame
// k plans from the survey which frames k needs drawn, puts the viewer's run
// back to the checkpoint at or before the first of them, turns the feedback
// textures and the screen black (what a fresh start has, which the plan rests
// on), and replays from there: k shows what a run drawing every grid frame
// from the start shows.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/timeline.h"
#include "runtime/run_snapshot.h"

// A run's whole state before one of its frames.
struct RunCheckpoint {
    int64_t frame = 0;
    std::unique_ptr<DemoState> state;
    TimelineCursor cursor;
    RuntimeSnapshot runtime;
};

struct GridRun {
    bool begun = false;
    bool finished = false;  // surveyed to the timeline's end
    int64_t frame = 0;      // the next frame to survey
    std::unique_ptr<DemoState> state;
    TimelineCursor cursor;
    RuntimeSnapshot runtime;
    std::vector<RunCheckpoint> checkpoints;
};

using SurveyDeadline = std::optional<std::chrono::steady_clock::time_point>;

// Surveys the grid run through frame `last` (or to the timeline's end), or
// until `deadline`; the viewer's run (`viewer`, whose pictures and music it
// shares) is current again afterwards.
void survey_grid(GridRun& grid, const DemoState& viewer, int64_t last, SurveyDeadline deadline = {});
// The last frame of the timeline on the grid.
int64_t last_grid_frame();

// Where a jump's time went, for benchmarks.
struct JumpTiming {
    int64_t target = 0;
    double survey_ms = 0;  // surveying the grid run up to the target
    double plan_ms = 0;    // the plan and putting the run back
    double silent_ms = 0;  // frames run unseen without drawing
    double drawn_ms = 0;   // frames drawn (the target's included)
    int64_t silent_frames = 0, drawn_frames = 0;
    double total_ms() const { return survey_ms + plan_ms + silent_ms + drawn_ms; }
};
// Every jump's, in order (a few dozen bytes each).
const std::vector<JumpTiming>& jump_timings();

// Makes the viewer's run show grid frame `target` (clamped to the timeline),
// exactly; the frames it replays reach `observer`. Returns the run's end if
// the timeline ended (Escape during the replay, or the target is its last
// frame), else nullopt. The caller silences the music first.
std::optional<TimelineEnd> jump_to_grid_frame(GridRun& grid, DemoState& viewer,
                                              TimelineCursor& cursor, int64_t target,
                                              const FrameObserver& observer);
