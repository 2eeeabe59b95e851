// Live jumps rest on a second run of the timeline kept beside the viewer's:
// the grid run, where frame i reads frame i's time at the display's rate, run
// unseen and surveyed as a seek's survey is, on a thread of its own or in
// stretches between the viewer's frames, with a checkpoint of its state every
// second. A jump to grid frame
// k plans from the survey which frames k needs drawn, puts the viewer's run
// back to the checkpoint at or before the first of them, turns the feedback
// textures and the screen black (what a fresh start has, which the plan rests
// on), and replays from there: k shows what a run drawing every grid frame
// from the start shows.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/grid_state.h"
#include "app/timeline.h"

using SurveyDeadline = std::optional<std::chrono::steady_clock::time_point>;

// Surveys the grid run through frame `last` (or to the timeline's end), or
// until `deadline`, on the viewer's thread; the viewer's run (`viewer`, whose
// pictures and music it shares) is current again afterwards. A grid run
// surveyed on its own thread is left to it.
void survey_grid(GridRun& grid, const DemoState& viewer, int64_t last, SurveyDeadline deadline = {});
// Where this build can, surveys the grid run on a thread of its own from now
// on, to the end, beside the viewer's run (`viewer`); a jump waits for it if it
// has not got to the target yet. Returns whether it does.
bool survey_grid_on_thread(GridRun& grid, const DemoState& viewer);
// What the grid run's survey has recorded (a surveying thread held, or done).
const SurveyLog& grid_survey_log(const GridRun& grid);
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
    int64_t surveyed_before = 0;  // the frame the survey had got to when the jump was taken
    // The survey's log as the jump planned from it: frames, ops, bytes held.
    size_t log_frames = 0, log_ops = 0, log_bytes = 0;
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
