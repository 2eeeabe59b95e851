// The two runs of a seek. Both run every frame with GL silent except where
// needed, so every scene variable, random draw and drawing-layer setting
// advances exactly as when drawn. The survey hands GL to the recorder; the
// replay draws, unshown, the frames the plan picked, shows the targets, and
// runs normally from the last one on.
#include "runtime/seek_control.h"

#include <algorithm>

#include "gl/gl_table.h"
#include "media/audio_clip.h"
#include "runtime/backend.h"
#include "runtime/draw_state.h"
#include "runtime/gl_shadow.h"
#include "seek/seek_plan.h"
#include "seek/survey_recorder.h"

namespace {

enum class Mode { off, survey, replay };

struct SeekRun {
    Mode mode = Mode::off;
    int64_t frame = 0;  // frames since the mode began
    int64_t rate_num = 60, rate_den = 1;
    int64_t survey_last = 0;
    bool survey_done = false;
    std::vector<bool> drawn;     // by frame, before `plan_end`
    std::vector<int64_t> shown;  // the target frames
    int64_t plan_end = 0;
    // A virtual clock, for back ends whose own clock runs in real time (and
    // for every survey, so a back end's frame count starts afresh after it).
    bool virtual_clock = false;
    uint32_t origin_ms = 0;
    uint32_t real_offset_ms = 0;  // after a virtual stretch the real clock goes on from there
    const AudioClip* held_clip = nullptr;
    uint32_t held_since_ms = 0;
    int viewport_w = 0, viewport_h = 0;
};
SeekRun seek;

uint32_t frames_ms(int64_t frames) {
    return static_cast<uint32_t>(frames * 1000 * seek.rate_den / seek.rate_num);
}

// The first frame whose reading is at or after `ms` from the start.
int64_t frame_at(int32_t ms) {
    int64_t per_frame = 1000 * seek.rate_den;
    return (static_cast<int64_t>(ms) * seek.rate_num + per_frame - 1) / per_frame;
}

void start_virtual_clock(bool on) {
    seek.origin_ms = runtime_clock();
    seek.virtual_clock = on;
}

void draw_live() {
    if (!gl_api_silent()) return;
    gl_api_silence(false);
    // GL saw none of the silent frames' changes: give it the layer's state.
    draw_state_apply();
    shadow_apply();
}

void start_held_sound(uint32_t now) {
    if (!seek.held_clip) return;
    int64_t elapsed_ms = static_cast<int32_t>(now - seek.held_since_ms);
    backend_play(seek.held_clip, elapsed_ms * seek.held_clip->rate / 1000);
    seek.held_clip = nullptr;
}

void finish() {
    uint32_t now = runtime_clock();
    if (seek.virtual_clock) seek.real_offset_ms = now - backend_millisecs();
    seek.virtual_clock = false;
    seek.mode = Mode::off;
    draw_live();
    start_held_sound(now);
}

bool is_shown(int64_t frame) {
    return std::binary_search(seek.shown.begin(), seek.shown.end(), frame);
}

void settle_replay_frame() {
    if (seek.frame >= seek.plan_end)
        finish();
    else if (seek.drawn[seek.frame])
        draw_live();
    else
        gl_api_silence(true);
}

}  // namespace

void seek_set_viewport(int width, int height) {
    seek.viewport_w = width;
    seek.viewport_h = height;
}

void seek_survey(int32_t last_ms) {
    gl_api_silence(false);
    backend_frame_rate(seek.rate_num, seek.rate_den);
    seek.mode = Mode::survey;
    seek.frame = 0;
    seek.survey_last = frame_at(last_ms);
    seek.survey_done = false;
    start_virtual_clock(true);
    survey_begin(seek.viewport_w, seek.viewport_h);
    survey_set_frame(0);
}

bool seek_survey_done() {
    return seek.mode == Mode::survey && seek.survey_done;
}

void seek_to(const std::vector<int32_t>& targets_ms) {
    seek.held_clip = nullptr;
    backend_frame_rate(seek.rate_num, seek.rate_den);
    seek.shown.clear();
    for (int32_t ms : targets_ms) seek.shown.push_back(frame_at(ms));
    std::sort(seek.shown.begin(), seek.shown.end());
    seek.plan_end = seek.shown.empty() ? 0 : seek.shown.back();
    seek.drawn = plan_frames_to_draw(survey_log(), seek.shown, seek.plan_end);
    seek.mode = Mode::replay;
    seek.frame = 0;
    start_virtual_clock(!backend_clock_follows_frames());
    settle_replay_frame();
}

int64_t seek_frames_drawn() {
    return std::count(seek.drawn.begin(), seek.drawn.end(), true);
}

void seek_frame_rate(int64_t& num, int64_t& den) {
    backend_frame_rate(num, den);
}

bool seeking() {
    return seek.mode != Mode::off;
}

uint32_t runtime_clock() {
    if (seek.virtual_clock) return seek.origin_ms + frames_ms(seek.frame);
    return backend_millisecs() + seek.real_offset_ms;
}

bool seek_shows_frame() {
    if (seek.mode == Mode::off) return true;
    return seek.mode == Mode::replay && is_shown(seek.frame);
}

void seek_next_frame() {
    if (seek.mode == Mode::off) return;
    bool shown = seek_shows_frame();
    ++seek.frame;
    if (seek.mode == Mode::survey) {
        seek.survey_done = seek.frame > seek.survey_last;
        // Calls after the last frame (its cls included) must not count as that frame's.
        survey_set_frame(seek.frame);
        return;
    }
    // A shown frame has already moved a frame-following clock on.
    if (!shown && !seek.virtual_clock) backend_skip_frame();
    settle_replay_frame();
}

bool seek_holds_sound(const AudioClip* clip) {
    if (seek.mode == Mode::off) return false;
    seek.held_clip = clip;
    seek.held_since_ms = runtime_clock();
    return true;
}

void seek_reset() {
    survey_clear();
    gl_api_silence(false);
    seek = SeekRun{};
}
