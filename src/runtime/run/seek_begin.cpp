// How every survey and every replay begins: the seek's fields set in one
// place, so no way in leaves one of them as an earlier seek left it.
#include <utility>
#include <vector>

#include "runtime/backend.h"
#include "runtime/dim_flashes.h"
#include "runtime/run/run_clock.h"
#include "runtime/run/run_state.h"
#include "runtime/run/seek_run.h"
#include "runtime/run/seek_steps.h"
#include "seek/survey_recorder.h"

namespace seek_run {

void begin_survey(int64_t frame, int64_t last, SurveyClock clock) {
    SeekRun& seek = run.seek;
    seek.mode = Mode::survey;
    seek.frame = frame;
    seek.survey_last = last;
    seek.survey_done = false;
    // Only a grid survey runs between a run's frames, with the grid's own clock.
    seek.keys_muted = clock == SurveyClock::grid;
    clock_begin(seek.clock, ClockSource::surveying,
                clock == SurveyClock::grid ? 0 : runtime_clock());
    survey_set_frame(frame);
}

void begin_replay(int64_t from, int64_t end, std::vector<int64_t> shown, std::vector<int64_t> whole,
                  SeekPlan plan) {
    SeekRun& seek = run.seek;
    // Music held back before belongs to frames the replay runs again.
    seek.held_clip = nullptr;
    seek.rate = backend_frame_rate();
    seek.shown = std::move(shown);
    seek.whole = std::move(whole);
    seek.plan_end = seek.shown.empty() ? 0 : seek.shown.back();
    seek.replay_end = end;
    seek.goes_on_from_landing = false;
    seek.drawn = std::move(plan.drawn);
    seek.needed = std::move(plan.needed);
    dim_restart();
    seek.mode = Mode::replay;
    seek.frame = from;
}

}  // namespace seek_run
