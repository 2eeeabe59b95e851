// Seeking in two runs of the same frames, both with GL silent except where
// needed, so every scene variable, random draw and drawing-layer setting
// advances exactly as when drawn. The survey runs every frame up to the last
// target and notes how texels move between the screen and the textures; the
// second run draws (unshown) just the frames the targets depend on, shows the
// targets, and runs normally from the last one on.
#include "fast_forward.h"

#include <algorithm>

#include "audio_clip.h"
#include "backend.h"
#include "draw_state.h"
#include "gl_shadow.h"
#include "gl_table.h"
#include "platform.h"
#include "texture_survey.h"

namespace {

enum class Mode { off, survey, plan };

struct FastForward {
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
FastForward ff;

uint32_t frames_ms(int64_t frames) {
    return static_cast<uint32_t>(frames * 1000 * ff.rate_den / ff.rate_num);
}

// The first frame whose reading is at or after `ms` from the start.
int64_t frame_at(int32_t ms) {
    int64_t per_frame = 1000 * ff.rate_den;
    return (static_cast<int64_t>(ms) * ff.rate_num + per_frame - 1) / per_frame;
}

void start_virtual_clock(bool on) {
    ff.origin_ms = platform_clock();
    ff.virtual_clock = on;
}

void draw_live() {
    if (!gl_api_silent()) return;
    gl_api_silence(false);
    // GL saw none of the silent frames' changes: give it the layer's state.
    draw_state_apply();
    shadow_apply();
}

void start_held_sound(uint32_t now) {
    if (!ff.held_clip) return;
    int64_t elapsed_ms = static_cast<int32_t>(now - ff.held_since_ms);
    backend_play(ff.held_clip, elapsed_ms * ff.held_clip->rate / 1000);
    ff.held_clip = nullptr;
}

void finish() {
    uint32_t now = platform_clock();
    if (ff.virtual_clock) ff.real_offset_ms = now - backend_millisecs();
    ff.virtual_clock = false;
    ff.mode = Mode::off;
    draw_live();
    start_held_sound(now);
}

bool is_shown(int64_t frame) {
    return std::binary_search(ff.shown.begin(), ff.shown.end(), frame);
}

void settle_plan_frame() {
    if (ff.frame >= ff.plan_end)
        finish();
    else if (ff.drawn[ff.frame])
        draw_live();
    else
        gl_api_silence(true);
}

}  // namespace

void fast_forward_set_viewport(int width, int height) {
    ff.viewport_w = width;
    ff.viewport_h = height;
}

void fast_forward_survey(int32_t last_ms) {
    gl_api_silence(false);
    backend_frame_rate(ff.rate_num, ff.rate_den);
    ff.mode = Mode::survey;
    ff.frame = 0;
    ff.survey_last = frame_at(last_ms);
    ff.survey_done = false;
    start_virtual_clock(true);
    survey_begin(ff.viewport_w, ff.viewport_h);
    survey_set_frame(0);
}

bool fast_forward_survey_done() {
    return ff.mode == Mode::survey && ff.survey_done;
}

void fast_forward_to(const std::vector<int32_t>& targets_ms) {
    ff.held_clip = nullptr;
    backend_frame_rate(ff.rate_num, ff.rate_den);
    ff.shown.clear();
    for (int32_t ms : targets_ms) ff.shown.push_back(frame_at(ms));
    std::sort(ff.shown.begin(), ff.shown.end());
    ff.plan_end = ff.shown.empty() ? 0 : ff.shown.back();
    ff.drawn = survey_frames_to_draw(ff.shown, ff.plan_end);
    ff.mode = Mode::plan;
    ff.frame = 0;
    start_virtual_clock(!backend_clock_follows_frames());
    settle_plan_frame();
}

int64_t fast_forward_frames_drawn() {
    return std::count(ff.drawn.begin(), ff.drawn.end(), true);
}

bool fast_forwarding() {
    return ff.mode != Mode::off;
}

uint32_t platform_clock() {
    if (ff.virtual_clock) return ff.origin_ms + frames_ms(ff.frame);
    return backend_millisecs() + ff.real_offset_ms;
}

bool fast_forward_shows_frame() {
    if (ff.mode == Mode::off) return true;
    return ff.mode == Mode::plan && is_shown(ff.frame);
}

void fast_forward_next_frame() {
    if (ff.mode == Mode::off) return;
    bool shown = fast_forward_shows_frame();
    ++ff.frame;
    if (ff.mode == Mode::survey) {
        ff.survey_done = ff.frame > ff.survey_last;
        // Calls after the last frame (its cls included) must not count as that frame's.
        survey_set_frame(ff.frame);
        return;
    }
    // A shown frame has already moved a frame-following clock on.
    if (!shown && !ff.virtual_clock) backend_skip_frame();
    settle_plan_frame();
}

bool fast_forward_holds_sound(const AudioClip* clip) {
    if (ff.mode == Mode::off) return false;
    ff.held_clip = clip;
    ff.held_since_ms = platform_clock();
    return true;
}

void fast_forward_reset() {
    survey_clear();
    gl_api_silence(false);
    ff = FastForward{};
}
