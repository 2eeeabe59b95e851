// The grid run's side of the seek: surveying it (on the viewer's thread
// between frames, or from the start on a thread of its own) and replaying a
// jump's plan on the viewer's run.
#include <algorithm>

#include "gl/gl_table.h"
#include "runtime/backend.h"
#include "runtime/dim_flashes.h"
#include "runtime/draw/gl_shadow.h"
#include "runtime/seek_control.h"
#include "runtime/run/seek_run.h"
#include "seek/survey_recorder.h"

using namespace seek_run;

void grid_survey_resume(int64_t frame) {
    backend_frame_rate(seek.rate_num, seek.rate_den);
    if (frame == 0)
        survey_begin(seek.viewport_w, seek.viewport_h);
    else
        survey_resume();
    seek.mode = Mode::survey;
    seek.frame = frame;
    seek.survey_last = INT64_MAX;
    seek.survey_done = false;
    seek.keys_muted = true;
    // The grid's own clock: frame i reads i's time after a start of 0.
    clock_begin(seek.clock, ClockSource::surveying, 0);
    survey_set_frame(frame);
}

bool grid_survey_has_thread() {
    return AFTERGLOW_SURVEY_THREAD != 0;
}

GridSurveyStart grid_survey_start(const std::vector<std::pair<TextureName, TextureSize>>& copied) {
    GridSurveyStart start;
    backend_frame_rate(start.rate_num, start.rate_den);
    start.viewport_w = seek.viewport_w;
    start.viewport_h = seek.viewport_h;
    // Between frames GL holds the layer's shadowed binding and texturing, the
    // modelview matrix mode and the whole screen (effects put back what they change).
    const ShadowState shadow = shadow_save();
    start.gl.bound = shadow.bound_texture;
    start.gl.texturing = shadow.texturing;
    start.gl.matrix_mode = GL_MODELVIEW;
    start.gl.viewport[2] = seek.viewport_w;
    start.gl.viewport[3] = seek.viewport_h;
    start.gl.sizes = copied;
    return start;
}

void grid_survey_begin_here(const GridSurveyStart& start) {
    seek = SeekRun{};
    seek.rate_num = start.rate_num;
    seek.rate_den = start.rate_den;
    seek.viewport_w = start.viewport_w;
    seek.viewport_h = start.viewport_h;
    survey_begin_from(start.viewport_w, start.viewport_h, start.gl);
    seek.mode = Mode::survey;
    seek.survey_last = INT64_MAX;
    seek.keys_muted = true;
    clock_begin(seek.clock, ClockSource::surveying, 0);
    survey_set_frame(0);
}

int64_t grid_survey_frame() {
    return seek.frame;
}

void grid_survey_hand_back() {
    seek.mode = Mode::off;
    clock_put_aside(seek.clock);
    seek.keys_muted = false;
    // The surveyed run's music is not the viewer's.
    seek.held_clip = nullptr;
    gl_api_silence(false);
    tell_gl_the_drawing_state();
}

int32_t seek_replay(int64_t from, SeekPlan plan, int64_t target) {
    seek.held_clip = nullptr;
    backend_frame_rate(seek.rate_num, seek.rate_den);
    seek.shown = {target};
    seek.whole = seek_frames_kept_whole(target);
    dim_restart();
    seek.plan_end = target;
    seek.replay_end = target + 1;
    seek.drawn = std::move(plan.drawn);
    seek.drawn.resize(target + 1, false);
    seek.needed = std::move(plan.needed);
    seek.drawn[target] = true;
    const uint32_t now = runtime_clock();
    seek.mode = Mode::replay;
    seek.frame = from;
    uint32_t start_ms = 0;
    if (backend_clock_follows_frames()) {
        backend_set_frame(from);
        clock_begin(seek.clock, ClockSource::following, 0);
        start_ms = runtime_clock() - frames_ms(from);
    } else {
        clock_begin(seek.clock, ClockSource::replaying, now - frames_ms(from));
        start_ms = seek.clock.origin_ms;
    }
    gl_api_silence(false);
    tell_gl_the_drawing_state();
    settle_replay_frame();
    return static_cast<int32_t>(start_ms);
}

void seek_replay_skip_to(int64_t frame) {
    if (seek.mode != Mode::replay || frame <= seek.frame) return;
    seek.frame = frame;
    if (backend_clock_follows_frames()) backend_set_frame(frame);
    gl_api_silence(false);
    tell_gl_the_drawing_state();
    settle_replay_frame();
}
