// Browser back end: SDL2's Emscripten drivers on the page's canvas, a WebGL2
// context under Emscripten's fixed-function emulation, Web Audio through the
// SDL mixer. The canvas fills the browser window (the page's style) and its
// drawing buffer follows that size, so the virtual screen is letterboxed into
// whatever the window is; the browser paces frames itself.
#include <SDL.h>
#include <emscripten/html5.h>

#include <cmath>

#include "backends/sdl/audio_sdl.h"
#include "backends/sdl/letterbox.h"
#include "gl/gl.h"
#include "runtime/backend.h"

namespace {

constexpr const char* CANVAS = "#canvas";

struct Page {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    int escape_presses = 0;
};
Page page;

// The drawing buffer at the canvas's displayed size in device pixels.
void fit_canvas_to_window(int& out_w, int& out_h) {
    double css_w = 0, css_h = 0;
    emscripten_get_element_css_size(CANVAS, &css_w, &css_h);
    double ratio = emscripten_get_device_pixel_ratio();
    int want_w = static_cast<int>(std::lround(css_w * ratio));
    int want_h = static_cast<int>(std::lround(css_h * ratio));
    emscripten_get_canvas_element_size(CANVAS, &out_w, &out_h);
    if (want_w > 0 && want_h > 0 && (want_w != out_w || want_h != out_h)) {
        emscripten_set_canvas_element_size(CANVAS, want_w, want_h);
        out_w = want_w;
        out_h = want_h;
    }
}

void pump_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_KEYDOWN && !event.key.repeat && event.key.keysym.sym == SDLK_ESCAPE)
            ++page.escape_presses;
    }
}

}  // namespace

void backend_use_window(bool) {}

void backend_use_every_refresh(bool) {}

bool backend_open(int width, int height, std::string& error) {
    error = "Unable to create graphics";
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) return false;
    // WebGL2 (blits, RGB8 render buffers); no antialiasing, which WebGL would
    // refuse as a blit target, and no alpha, so the page never shows through.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    page.window = SDL_CreateWindow("afterglow", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   width, height, SDL_WINDOW_OPENGL);
    if (page.window) page.context = SDL_GL_CreateContext(page.window);
    if (!page.context) {
        backend_close();
        return false;
    }
    page.escape_presses = 0;
    int out_w = 0, out_h = 0;
    fit_canvas_to_window(out_w, out_h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    error.clear();
    return true;
}

void backend_close() {
    audio_close();
    if (page.context) SDL_GL_DeleteContext(page.context);
    if (page.window) SDL_DestroyWindow(page.window);
    page.context = nullptr;
    page.window = nullptr;
    SDL_Quit();
}

// The browser shows the canvas when control returns to it; nothing to swap.
void backend_present(unsigned framebuffer, int width, int height) {
    int out_w = 0, out_h = 0;
    fit_canvas_to_window(out_w, out_h);
    blit_letterboxed(width, height, out_w, out_h);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

int backend_take_presses(int key) {
    pump_events();
    if (key != 27) return 0;
    int presses = page.escape_presses;
    page.escape_presses = 0;
    return presses;
}

// Browsers draw at the display's refresh and do not say what it is; most run at 60.
void backend_frame_rate(int64_t& num, int64_t& den) {
    num = 60;
    den = 1;
}
