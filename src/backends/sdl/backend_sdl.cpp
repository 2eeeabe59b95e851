// What the window and browser back ends share: both stand on SDL, whose clock,
// pointer, GL loader and audio (the SDL mixer) behave alike in both.
#include <SDL.h>

#include "backends/sdl/audio_sdl.h"
#include "runtime/backend.h"

void* backend_gl_proc(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

void backend_hide_pointer() {
    SDL_ShowCursor(SDL_DISABLE);
}

uint32_t backend_millisecs() {
    return SDL_GetTicks();
}

void backend_play(const AudioClip* clip, int64_t start_frame) {
    audio_play(clip, start_frame);
}

void backend_stop_sounds() {
    audio_stop_all();
}

// A real clock goes on by itself while frames pass unshown.
void backend_skip_frame() {}

bool backend_clock_follows_frames() {
    return false;
}
