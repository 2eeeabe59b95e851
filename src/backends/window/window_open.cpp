/*
 * Starts SDL video, checks the driver and the desktop's size, then creates the window and its GL
 * context. A step that fails undoes the ones before it, so the caller has nothing to release. On
 * success the caller holds both the window and the context.
 */
#include "backends/window/window_open.h"

#include <cstdlib>
#include <cstring>

namespace {

// Without a display SDL may fall back to its invisible offscreen driver; that
// is no display at all unless someone asked for that driver on purpose.
bool video_driver_is_real() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    // The variable must name exactly the driver in use; unset or different, the driver counts as a
    // fallback.
    return requested && std::strcmp(requested, driver) == 0;
}

// Also fills `mode`, which later sizes the full-screen window. Only display 0 is asked, and a
// desktop of exactly the wanted size fits.
bool desktop_mode_fits(int width, int height, SDL_DisplayMode& mode) {
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    return mode.w >= width && mode.h >= height;
}

SDL_Window* create_window(int width, int height, bool windowed, const SDL_DisplayMode& mode) {
    // With high DPI allowed the drawable may have more pixels than the window has points, so GL
    // sizes must come from the drawable.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (windowed)
        return SDL_CreateWindow("afterglow", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                height, flags | SDL_WINDOW_RESIZABLE);
    return SDL_CreateWindow("afterglow", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, mode.w,
                            mode.h, flags | SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace

bool open_window(int width, int height, bool windowed, OpenedWindow& opened, std::string& error) {
    // Stands for every failure except the mode check, which replaces it. It is also left in place
    // on success, so only the return value tells the outcome.
    error = "Unable to create graphics";
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) return false;
    if (!video_driver_is_real()) {
        SDL_Quit();
        return false;
    }
    if (!desktop_mode_fits(width, height, opened.mode)) {
        error = "Graphics mode does not exist";
        SDL_Quit();
        return false;
    }
    // SDL reads these when it creates the window and context, so they must be set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    opened.window = create_window(width, height, windowed, opened.mode);
    if (!opened.window) {
        SDL_Quit();
        return false;
    }
    opened.context = SDL_GL_CreateContext(opened.window);
    if (!opened.context) {
        SDL_DestroyWindow(opened.window);
        opened.window = nullptr;
        SDL_Quit();
        return false;
    }
    return true;
}

void toggle_full_screen(SDL_Window* window) {
    // The desktop full-screen flag contains the plain one's bit, so this test catches both kinds.
    bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}
