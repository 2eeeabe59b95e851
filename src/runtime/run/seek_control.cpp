// The two runs of a run.seek. Both run every frame with GL silent except where
// needed, so every scene variable, random draw and drawing-layer setting
// advances exactly as when drawn. The survey hands GL to the recorder; the
// replay draws, unshown, the frames the plan picked, shows the targets, and
// runs normally from the last one on. The grid run's side is grid_seek.cpp.
#include "runtime/seek_control.h"

#include <algorithm>

#include "gl/gl.h"
#include "media/audio_clip.h"
#include "runtime/backend.h"
#include "runtime/dim_flashes.h"
#include "runtime/draw/draw_state.h"
#include "runtime/draw/gl_shadow.h"
#include "runtime/grid_seek.h"
#include "runtime/run/run_clock.h"
#include "runtime/run/run_state.h"
#include "runtime/run/seek_run.h"
#include "runtime/run/seek_steps.h"
#include "seek/seek_plan.h"
#include "seek/survey_recorder.h"

namespace seek_run {

uint32_t frames_ms(int64_t frames) {
    return static_cast<uint32_t>(frame_ms(frames, run.seek.rate));
}

int64_t frame_at(int32_t ms) {
    return first_frame_at(ms, run.seek.rate);
}

// GL saw none of the silent frames' changes (or another run's): give it the layer's state.
bool is_shown(int64_t frame) {
    return std::binary_search(run.seek.shown.begin(), run.seek.shown.end(), frame);
}

void tell_gl_the_drawing_state() {
    draw_state_apply();
    shadow_apply();
}

void draw_live() {
    if (!gl_api_silent()) return;
    gl_api_silence(false);
    tell_gl_the_drawing_state();
}

// A frame drawn unseen for what later frames take from it is drawn only where
// they take it: nothing reads its other pixels before a clear, and rasterising
// is most of a frame's cost. Shown and whole frames are drawn everywhere.
void scissor_to(const PixelRect* box) {
    if (box) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(box->x0, box->y0, box->x1 - box->x0, box->y1 - box->y0);
    } else if (run.seek.scissored) {
        glDisable(GL_SCISSOR_TEST);
    }
    run.seek.scissored = box != nullptr;
}

const PixelRect* needed_box(int64_t frame) {
    if (frame < 0 || static_cast<size_t>(frame) >= run.seek.needed.size()) return nullptr;
    const PixelRect& box = run.seek.needed[static_cast<size_t>(frame)];
    const bool whole = box.x0 <= 0 && box.y0 <= 0 && box.x1 >= run.seek.viewport_w &&
                       box.y1 >= run.seek.viewport_h;
    if (rect_empty(box) || whole || is_shown(frame) ||
        std::binary_search(run.seek.whole.begin(), run.seek.whole.end(), frame))
        return nullptr;
    return &box;
}

void start_held_sound(uint32_t now) {
    if (!run.seek.held_clip) return;
    int64_t elapsed_ms = static_cast<int32_t>(now - run.seek.held_since_ms);
    backend_play(run.seek.held_clip, elapsed_ms * run.seek.held_clip->rate / 1000);
    run.seek.held_clip = nullptr;
}

void finish() {
    // A landing drawn on the replay's clock goes on from its own reading.
    const bool landed = run.seek.goes_on_from_landing && run.seek.frame >= run.seek.replay_end;
    const uint32_t now = landed ? clock_reading(run.seek.clock, frames_ms(run.seek.replay_end - 1))
                                : runtime_clock();
    clock_end(run.seek.clock, now);
    run.seek.mode = Mode::off;
    draw_live();
    scissor_to(nullptr);
    start_held_sound(now);
}

void settle_replay_frame() {
    if (run.seek.frame >= run.seek.replay_end)
        finish();
    else if (run.seek.drawn[run.seek.frame]) {
        draw_live();
        scissor_to(needed_box(run.seek.frame));
    } else
        gl_api_silence(true);
}

}  // namespace seek_run

using namespace seek_run;

void seek_set_viewport(int width, int height) {
    run.seek.viewport_w = width;
    run.seek.viewport_h = height;
}

void seek_survey(int32_t last_ms) {
    gl_api_silence(false);
    run.seek.rate = backend_frame_rate();
    survey_begin(run.seek.viewport_w, run.seek.viewport_h);
    begin_survey(0, frame_at(last_ms), SurveyClock::from_now);
}

bool seek_survey_done() {
    return run.seek.mode == Mode::survey && run.seek.survey_done;
}

void seek_to(const std::vector<int32_t>& targets_ms) {
    run.seek.rate = backend_frame_rate();
    std::vector<int64_t> shown, whole;
    for (int32_t ms : targets_ms) {
        shown.push_back(frame_at(ms));
        for (int64_t frame : seek_frames_kept_whole(shown.back())) whole.push_back(frame);
    }
    std::sort(shown.begin(), shown.end());
    std::sort(whole.begin(), whole.end());
    whole.erase(std::unique(whole.begin(), whole.end()), whole.end());
    const int64_t end = shown.empty() ? 0 : shown.back();
    SeekPlan plan = plan_seek(survey_log(), whole, end, true);
    // On a real clock the last target is drawn on the replay's clock too, with
    // its own reading, and the run goes on from there once it is drawn: ended
    // before it, the seek would leave the real clock to run on until the next
    // frame (the page's comes a refresh later), and the landing would show a
    // later time than its frame's.
    const bool lands_in_replay = !shown.empty() && !backend_clock_follows_frames();
    if (lands_in_replay) {
        plan.drawn.resize(static_cast<size_t>(end) + 1, false);
        plan.drawn[static_cast<size_t>(end)] = true;
    }
    begin_replay(0, lands_in_replay ? end + 1 : end, std::move(shown), std::move(whole),
                 std::move(plan));
    run.seek.goes_on_from_landing = lands_in_replay;
    clock_begin(run.seek.clock,
                backend_clock_follows_frames() ? ClockSource::following : ClockSource::replaying,
                runtime_clock());
    settle_replay_frame();
}

int64_t seek_frames_drawn() {
    return std::count(run.seek.drawn.begin(), run.seek.drawn.end(), true);
}

FrameRate seek_frame_rate() {
    return backend_frame_rate();
}

bool seeking() {
    return run.seek.mode != Mode::off;
}

uint32_t runtime_clock() {
    return clock_reading(run.seek.clock,
                         clock_is_virtual(run.seek.clock) ? frames_ms(run.seek.frame) : 0);
}

std::vector<int64_t> seek_frames_kept_whole(int64_t target) {
    std::vector<int64_t> frames;
    for (int64_t frame = std::max<int64_t>(0, target - dim_history_frames()); frame <= target;
         ++frame)
        frames.push_back(frame);
    return frames;
}

bool seek_frame_is_whole() {
    if (run.seek.mode == Mode::off) return true;
    return run.seek.mode == Mode::replay &&
           std::binary_search(run.seek.whole.begin(), run.seek.whole.end(), run.seek.frame);
}

bool seek_shows_frame() {
    if (run.seek.mode == Mode::off) return true;
    return run.seek.mode == Mode::replay && is_shown(run.seek.frame);
}

void seek_next_frame() {
    if (run.seek.mode == Mode::off) return;
    bool shown = seek_shows_frame();
    ++run.seek.frame;
    if (run.seek.mode == Mode::survey) {
        run.seek.survey_done = run.seek.frame > run.seek.survey_last;
        // Calls after the last frame (its cls included) must not count as that frame's.
        survey_set_frame(run.seek.frame);
        return;
    }
    // A shown frame has already moved a frame-following clock on.
    if (!shown && !clock_is_virtual(run.seek.clock)) backend_skip_frame();
    settle_replay_frame();
}

bool seek_holds_sound(const AudioClip* clip) {
    if (run.seek.mode == Mode::off) return false;
    run.seek.held_clip = clip;
    run.seek.held_since_ms = runtime_clock();
    return true;
}

void seek_abandon() {
    if (run.seek.mode == Mode::off) return;
    // Its held music belongs to frames that will not come.
    run.seek.held_clip = nullptr;
    run.seek.keys_muted = false;
    finish();
    tell_gl_the_drawing_state();
}

void seek_reset() {
    survey_clear();
    gl_api_silence(false);
    // A display opens afresh after this, with no scissor of an unfinished replay.
    run.seek = SeekRun{};
}

int64_t seek_frame_at(int32_t ms) {
    run.seek.rate = backend_frame_rate();
    return frame_at(ms);
}

int32_t seek_frame_ms(int64_t frame) {
    run.seek.rate = backend_frame_rate();
    return static_cast<int32_t>(frames_ms(frame));
}

void hold_clock(bool held, uint32_t ms_on) {
    if (held == run.seek.clock.held) return;
    if (!held) run.seek.clock.held_ms += ms_on;
    clock_hold(run.seek.clock, held, runtime_clock());
    backend_clock_held(held);
}

bool seek_mutes_keys() {
    return run.seek.keys_muted;
}
