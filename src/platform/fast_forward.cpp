// Seeking by fast-forward: frames run through the whole program with the GL
// table silent, so every scene variable, random draw and drawing-layer setting
// advances exactly as when drawn. The last few frames before the target are
// drawn (unshown) so the capture textures hold what they would have held.
#include "fast_forward.h"

#include "audio_clip.h"
#include "backend.h"
#include "draw_state.h"
#include "gl_shadow.h"
#include "gl_table.h"
#include "platform.h"

namespace {

enum class Phase { off, silent, drawn };

struct FastForward {
    Phase phase = Phase::off;
    uint32_t until_ms = 0, draw_from_ms = 0;
    // Virtual clock, for back ends whose own clock runs in real time.
    bool virtual_clock = false;
    uint32_t origin_ms = 0;
    int64_t frames = 0, rate_num = 60, rate_den = 1;
    // After a virtual stretch the real clock goes on from where it left off.
    uint32_t real_offset_ms = 0;
    const AudioClip* held_clip = nullptr;
    uint32_t held_since_ms = 0;
};
FastForward ff;

// Wrap-safe "a is at or after b" on the 32-bit clock.
bool reached(uint32_t a, uint32_t b) {
    return static_cast<int32_t>(a - b) >= 0;
}

uint32_t frames_ms(int64_t frames) {
    return static_cast<uint32_t>(frames * 1000 * ff.rate_den / ff.rate_num);
}

void set_phase(Phase phase) {
    bool was_silent = ff.phase == Phase::silent;
    ff.phase = phase;
    gl_api_silence(phase == Phase::silent);
    if (was_silent && phase != Phase::silent) {
        // GL saw none of the silent frames' changes: give it the layer's state.
        draw_state_apply();
        shadow_apply();
    }
}

void start_held_sound(uint32_t now) {
    if (!ff.held_clip) return;
    int64_t elapsed_ms = static_cast<int32_t>(now - ff.held_since_ms);
    backend_play(ff.held_clip, elapsed_ms * ff.held_clip->rate / 1000);
    ff.held_clip = nullptr;
}

void finish() {
    uint32_t now = platform_clock();
    if (ff.virtual_clock) {
        ff.real_offset_ms = now - backend_millisecs();
        ff.virtual_clock = false;
    }
    set_phase(Phase::off);
    start_held_sound(now);
}

void update_phase() {
    if (ff.phase == Phase::off) return;
    uint32_t now = platform_clock();
    if (reached(now, ff.until_ms))
        finish();
    else if (reached(now, ff.draw_from_ms))
        set_phase(Phase::drawn);
    else
        set_phase(Phase::silent);
}

}  // namespace

void fast_forward(int32_t until_ms, int drawn_frames) {
    backend_frame_rate(ff.rate_num, ff.rate_den);
    if (ff.phase == Phase::off && !backend_clock_follows_frames()) {
        ff.origin_ms = platform_clock();
        ff.frames = 0;
        ff.virtual_clock = true;
    }
    ff.until_ms = static_cast<uint32_t>(until_ms);
    ff.draw_from_ms = ff.until_ms - frames_ms(drawn_frames);
    // From off, GL is live as in a drawn frame; the phase settles from the clock.
    if (ff.phase == Phase::off) ff.phase = Phase::drawn;
    update_phase();
}

bool fast_forwarding() {
    return ff.phase != Phase::off;
}

uint32_t platform_clock() {
    if (ff.virtual_clock) return ff.origin_ms + frames_ms(ff.frames);
    return backend_millisecs() + ff.real_offset_ms;
}

bool fast_forward_shows_frame() {
    return ff.phase == Phase::off;
}

void fast_forward_next_frame() {
    if (ff.phase == Phase::off) return;
    if (ff.virtual_clock)
        ++ff.frames;
    else
        backend_skip_frame();
    update_phase();
}

bool fast_forward_holds_sound(const AudioClip* clip) {
    if (ff.phase == Phase::off) return false;
    ff.held_clip = clip;
    ff.held_since_ms = platform_clock();
    return true;
}

void fast_forward_reset() {
    gl_api_silence(false);
    ff = FastForward{};
}
