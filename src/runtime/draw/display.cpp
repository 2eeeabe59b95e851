// The display: a back end context with all drawing going into one framebuffer
// object of the virtual screen size, which flip presents.
#include <string>

#include "gl/colour_framebuffer.h"
#include "gl/gl.h"
#include "runtime/backend.h"
#include "runtime/dim_flashes.h"
#include "runtime/draw/draw_state.h"
#include "runtime/draw/gl_shadow.h"
#include "runtime/run/seek_steps.h"
#include "runtime/runtime.h"
#include "runtime/screen.h"

namespace {

struct Screen {
    bool open = false;
    int width = 0, height = 0;
    GLuint framebuffer = 0, color_buffer = 0;
    GLuint presented = 0;  // the framebuffer last presented: this one or the dimmed picture's
    std::string error;
};
Screen screen;

bool create_virtual_screen(int width, int height) {
    colour_framebuffer_storage(screen.framebuffer, screen.color_buffer, GL_FRAMEBUFFER, width,
                               height);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void set_pixel_projection(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Back ends present what is bound; the layer goes on drawing into the virtual screen.
void present(unsigned framebuffer) {
    screen.presented = framebuffer;
    if (framebuffer == screen.framebuffer)
        return backend_present(framebuffer, screen.width, screen.height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    backend_present(framebuffer, screen.width, screen.height);
    glBindFramebuffer(GL_FRAMEBUFFER, screen.framebuffer);
}

}  // namespace

bool prepare_graphics(double budget_ms) {
    return backend_prepare_open(budget_ms);
}

bool set_graphics(int width, int height, int /*depth*/, int /*hertz*/) {
    if (screen.open) end_graphics();
    screen.error.clear();
    seek_reset();
    dim_reset();
    if (width <= 0 || height <= 0) {
        screen.error = "Graphics mode does not exist";
        return false;
    }
    if (!backend_open(width, height, screen.error)) return false;
    std::string missing;
    if (!gl_api_load(backend_gl_proc, missing) || !create_virtual_screen(width, height)) {
        backend_close();
        screen.error = "Unable to create graphics";
        return false;
    }
    screen.open = true;
    screen.presented = screen.framebuffer;
    screen.width = width;
    screen.height = height;
    set_pixel_projection(width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    reset_drawing_state();
    seek_set_viewport(width, height);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

void reset_drawing_state() {
    shadow_reset();
    draw_state_reset();
}

void use_window(bool window) {
    backend_use_window(window);
}

void use_every_refresh(bool every_refresh) {
    backend_use_every_refresh(every_refresh);
}

const std::string& graphics_error() {
    return screen.error;
}

void end_graphics() {
    if (!screen.open) return;
    screen.open = false;
    backend_close();
}

void hide_mouse() {
    backend_hide_pointer();
}

void flip() {
    const bool shown = seek_shows_frame();
    // Only a frame shown needs the display: a survey on a thread of its own
    // goes on while the viewer's thread may close it.
    if (shown && !screen.open) return;
    const unsigned presented =
        dim_frame(screen.framebuffer, screen.width, screen.height, seek_frame_is_whole(), shown);
    if (shown) present(presented);
    seek_next_frame();
}

void cls() {
    glClear(GL_COLOR_BUFFER_BIT);
}

// A pause holds the picture as it was presented, dimmed or not.
void present_again() {
    if (!screen.open) return;
    if (screen.presented == screen.framebuffer)
        return backend_present_again(screen.framebuffer, screen.width, screen.height);
    glBindFramebuffer(GL_FRAMEBUFFER, screen.presented);
    backend_present_again(screen.presented, screen.width, screen.height);
    glBindFramebuffer(GL_FRAMEBUFFER, screen.framebuffer);
}

void blacken_screen() {
    if (!screen.open) return;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    draw_state_apply();
}
