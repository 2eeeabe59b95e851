// The grid run's side of the seek: surveying it (on the viewer's thread
// between frames, or from the start on a thread of its own) and replaying a
// jump's plan on the viewer's run.
#include "runtime/grid_seek.h"

#include <algorithm>

#include "gl/gl_table.h"
#include "runtime/backend.h"
#include "runtime/dim_flashes.h"
#include "runtime/draw/gl_shadow.h"
#include "runtime/run/run_state.h"
#include "runtime/run/seek_run.h"
#include "runtime/run/seek_steps.h"
#include "seek/survey_recorder.h"

using namespace seek_run;

void grid_survey_resume(int64_t frame) {
    run.seek.rate = backend_frame_rate();
    if (frame == 0)
        survey_begin(run.seek.viewport_w, run.seek.viewport_h);
    else
        survey_resume();
    begin_survey(frame, INT64_MAX, SurveyClock::grid);
}

bool grid_survey_has_thread() {
    return AFTERGLOW_SURVEY_THREAD != 0;
}

GridSurveyStart grid_survey_start(const std::vector<std::pair<TextureName, TextureSize>>& copied) {
    GridSurveyStart start;
    start.rate = backend_frame_rate();
    start.viewport_w = run.seek.viewport_w;
    start.viewport_h = run.seek.viewport_h;
    // Between frames GL holds the layer's shadowed binding and texturing, the
    // modelview matrix mode and the whole screen (effects put back what they change).
    const ShadowState shadow = shadow_save();
    start.gl.bound = shadow.bound_texture;
    start.gl.texturing = shadow.texturing;
    start.gl.matrix_mode = GL_MODELVIEW;
    start.gl.viewport[2] = run.seek.viewport_w;
    start.gl.viewport[3] = run.seek.viewport_h;
    start.gl.sizes = copied;
    return start;
}

void grid_survey_begin_here(const GridSurveyStart& start) {
    run.seek = SeekRun{};
    run.seek.rate = start.rate;
    run.seek.viewport_w = start.viewport_w;
    run.seek.viewport_h = start.viewport_h;
    survey_begin_from(start.viewport_w, start.viewport_h, start.gl);
    begin_survey(0, INT64_MAX, SurveyClock::grid);
}

int64_t grid_survey_frame() {
    return run.seek.frame;
}

void grid_survey_hand_back() {
    run.seek.mode = Mode::off;
    clock_put_aside(run.seek.clock);
    run.seek.keys_muted = false;
    // The surveyed run's music is not the viewer's.
    run.seek.held_clip = nullptr;
    gl_api_silence(false);
    tell_gl_the_drawing_state();
}

int32_t seek_replay(int64_t from, SeekPlan plan, int64_t target) {
    run.seek.rate = backend_frame_rate();
    const uint32_t now = runtime_clock();
    plan.drawn.resize(target + 1, false);
    plan.drawn[target] = true;
    begin_replay(from, target + 1, {target}, seek_frames_kept_whole(target), std::move(plan));
    uint32_t start_ms = 0;
    if (backend_clock_follows_frames()) {
        backend_set_frame(from);
        clock_begin(run.seek.clock, ClockSource::following, 0);
        start_ms = runtime_clock() - frames_ms(from);
    } else {
        clock_begin(run.seek.clock, ClockSource::replaying, now - frames_ms(from));
        start_ms = run.seek.clock.origin_ms;
    }
    gl_api_silence(false);
    tell_gl_the_drawing_state();
    settle_replay_frame();
    return static_cast<int32_t>(start_ms);
}

void seek_replay_skip_to(int64_t frame) {
    if (run.seek.mode != Mode::replay || frame <= run.seek.frame) return;
    run.seek.frame = frame;
    if (backend_clock_follows_frames()) backend_set_frame(frame);
    gl_api_silence(false);
    tell_gl_the_drawing_state();
    settle_replay_frame();
}
