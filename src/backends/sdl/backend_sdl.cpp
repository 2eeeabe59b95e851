// The window's clock, pointer and GL loader, from SDL; its sound is the SDL
// mixer (audio_sdl.cpp).
#include <SDL.h>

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

// A real clock goes on by itself while frames pass unshown.
void backend_skip_frame() {}

bool backend_clock_follows_frames() {
    return false;
}

void backend_set_frame(int64_t) {}
