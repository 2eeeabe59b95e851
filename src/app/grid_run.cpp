#include "app/grid_run.h"

#include <algorithm>

#include "app/grid_thread.h"
#include "effects/capture.h"
#include "runtime/grid_seek.h"
#include "runtime/runtime.h"
#include "runtime/screen.h"
#include "runtime/seek_control.h"
#include "seek/seek_plan.h"
#include "seek/survey_recorder.h"

namespace {

void begin_grid(GridRun& grid, const DemoState& viewer) {
    grid.checkpoint_every = grid_checkpoint_every();
    grid_begin_here(grid, grid_copy_of(viewer));
}

const RunCheckpoint& checkpoint_at_or_before(const GridRun& grid, int64_t frame) {
    // Finds the first checkpoint past the frame and steps back one: with 0, 60 and 120, frame 75
    // gives 60. Stepping back needs a checkpoint at frame 0, which the survey takes before running
    // its first frame.
    auto after = std::upper_bound(grid.checkpoints.begin(), grid.checkpoints.end(), frame,
                                  [](int64_t f, const RunCheckpoint& c) { return f < c.frame; });
    return *std::prev(after);
}

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::vector<JumpTiming> timings;

}  // namespace

const std::vector<JumpTiming>& jump_timings() {
    return timings;
}

int64_t last_grid_frame() {
    const FrameRate rate = seek_frame_rate();
    return last_frame_drawn(rate);
}

void survey_grid(GridRun& grid, const DemoState& viewer, int64_t last, SurveyDeadline deadline) {
    if (grid.thread) return;
    if (grid.finished) {
        // Only in time to spare: a jump does without.
        while (deadline && std::chrono::steady_clock::now() < *deadline &&
               !grid_later_reads_step(grid, survey_log())) {
        }
        return;
    }
    if (grid.frame > last) return;
    RuntimeSnapshot viewer_runtime = runtime_snapshot();
    grid_survey_resume(grid.frame);
    if (grid.begun)
        runtime_restore(grid.runtime);
    else
        begin_grid(grid, viewer);
    while (!grid.finished && grid.frame <= last) {
        if (deadline && std::chrono::steady_clock::now() >= *deadline) break;
        grid_survey_step(grid);
    }
    grid.runtime = runtime_snapshot();
    runtime_restore(viewer_runtime);
    grid_survey_hand_back();
}

bool survey_grid_on_thread(GridRun& grid, const DemoState& viewer) {
    if (grid.thread) return true;
    if (!grid_survey_has_thread() || grid.begun) return false;
    start_grid_thread(grid, viewer);
    return true;
}

const SurveyLog& grid_survey_log(const GridRun& grid) {
    return grid.log ? *grid.log : survey_log();
}

namespace {

// The viewer's run as it stood before a checkpoint's frame. A checkpoint is
// taken after the frame before's cls, which the survey counts as this frame's
// first call: the caller goes on with that cls.
void put_back(const RunCheckpoint& from, DemoState& viewer, TimelineCursor& cursor) {
    viewer = *from.state;
    cursor = from.cursor;
    runtime_restore(from.runtime);
}

// The first frame from `frame` on that the plan draws (the target is drawn).
int64_t next_drawn(const std::vector<bool>& plan, int64_t frame) {
    auto found = std::find(plan.begin() + frame, plan.end(), true);
    return found == plan.end() ? static_cast<int64_t>(plan.size()) - 1 : found - plan.begin();
}

// The grid run surveyed through `last` and kept still while a jump reads it.
struct GridHeld {
    GridRun& grid;
    int64_t surveyed_before = 0;
    GridHeld(GridRun& grid, const DemoState& viewer, int64_t last) : grid(grid) {
        if (grid.thread) {
            surveyed_before = hold_grid_thread(grid, last);
        } else {
            surveyed_before = grid.frame;
            survey_grid(grid, viewer, last);
        }
    }
    ~GridHeld() {
        if (grid.thread) release_grid_thread(grid);
    }
    GridHeld(const GridHeld&) = delete;
    GridHeld& operator=(const GridHeld&) = delete;
};

}  // namespace

// The plan asks for every texel the run carries on with, which may have been
// written long before the target; the frames between two drawn stretches only
// move the run's own state on, which a checkpoint holds: the replay passes
// over them from the checkpoint before the next drawn frame.
std::optional<TimelineEnd> jump_to_grid_frame(GridRun& grid, DemoState& viewer,
                                              TimelineCursor& cursor, int64_t target,
                                              const FrameObserver& observer) {
    target = std::clamp<int64_t>(target, 0, last_grid_frame());
    JumpTiming timing{target};
    Clock::time_point start = Clock::now();
    GridHeld held(grid, viewer, target);
    timing.survey_ms = ms_since(start);
    timing.surveyed_before = held.surveyed_before;
    start = Clock::now();
    const SurveyLog& log = grid_survey_log(grid);
    timing.log_frames = log.frame_starts.size();
    timing.log_ops = log.ops.size();
    timing.log_bytes =
        log.ops.capacity() * sizeof(SurveyOp) + log.frame_starts.capacity() * sizeof(size_t);
    const LaterReads* later = grid.finished ? &grid.later_reads : nullptr;
    SeekPlan planned = plan_seek(log, seek_frames_kept_whole(target), target, true, later);
    const std::vector<bool> plan = planned.drawn;
    const RunCheckpoint& from = checkpoint_at_or_before(grid, next_drawn(plan, 0));
    put_back(from, viewer, cursor);
    blacken_capture();
    blacken_screen();
    if (from.frame > 0) cls();
    const int32_t start_ms = seek_replay(from.frame, std::move(planned), target);
    viewer.start_ms = start_ms;
    timing.plan_ms = ms_since(start);
    for (int64_t frame = from.frame; seeking(); ++frame) {
        start = Clock::now();
        const RunCheckpoint& ahead = checkpoint_at_or_before(grid, next_drawn(plan, frame));
        if (ahead.frame > frame) {
            put_back(ahead, viewer, cursor);
            viewer.start_ms = start_ms;
            seek_replay_skip_to(ahead.frame);
            cls();
            frame = ahead.frame;
        }
        std::optional<TimelineEnd> end = timeline_frame(viewer, cursor, observer);
        bool was_drawn = plan[static_cast<size_t>(std::min(frame, target))];
        (was_drawn ? timing.drawn_ms : timing.silent_ms) += ms_since(start);
        ++(was_drawn ? timing.drawn_frames : timing.silent_frames);
        if (end) {
            // The target may be the timeline's last frame.
            if (!seeking()) timings.push_back(timing);
            return end;
        }
    }
    timings.push_back(timing);
    return std::nullopt;
}
