// Offscreen back end: EGL on Mesa's surfaceless platform, no window system,
// no audio; presentation hands the frame to a callback. The clock, keys,
// commands and sounds a test scripts are offscreen_script.cpp's.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>

#include "backends/offscreen/offscreen.h"
#include "backends/offscreen/offscreen_state.h"
#include "gl/gl.h"
#include "runtime/backend.h"

namespace {

Offscreen& off = offscreen_state();

// The display is kept from one session to the next; the context is each one's.
struct Egl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
};
Egl egl;

EGLDisplay open_surfaceless_display() {
    auto get_platform_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!get_platform_display) return EGL_NO_DISPLAY;
    EGLDisplay display =
        get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        return EGL_NO_DISPLAY;
    return display;
}

EGLContext create_compatibility_context(EGLDisplay display) {
    if (!eglBindAPI(EGL_OPENGL_API)) return EGL_NO_CONTEXT;
    // Nothing is drawn to an EGL surface, so no config is needed where Mesa allows it.
    EGLConfig config = EGL_NO_CONFIG_KHR;
    const EGLint config_attribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLint count = 0;
    if (eglChooseConfig(display, config_attribs, &config, 1, &count) && count < 1)
        config = EGL_NO_CONFIG_KHR;
    const EGLint context_attribs[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                      EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    return eglCreateContext(display, config, EGL_NO_CONTEXT, context_attribs);
}

void read_virtual_screen(std::vector<uint8_t>& out) {
    size_t row = static_cast<size_t>(off.width) * 3;
    out.resize(row * off.height);
    glReadPixels(0, 0, off.width, off.height, GL_RGB, GL_UNSIGNED_BYTE, out.data());
    for (int y = 0; y < off.height / 2; ++y)
        std::swap_ranges(out.begin() + y * row, out.begin() + (y + 1) * row,
                         out.begin() + (off.height - 1 - y) * row);
}

}  // namespace

std::vector<uint8_t> offscreen_read_screen() {
    std::vector<uint8_t> out;
    read_virtual_screen(out);
    return out;
}

bool backend_open(int width, int height, std::string& error) {
    if (egl.display == EGL_NO_DISPLAY) egl.display = open_surfaceless_display();
    if (egl.display == EGL_NO_DISPLAY) {
        error = "Unable to create graphics";
        return false;
    }
    egl.context = create_compatibility_context(egl.display);
    if (egl.context == EGL_NO_CONTEXT ||
        !eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl.context)) {
        error = "Unable to create graphics";
        return false;
    }
    offscreen_begin_session(width, height);
    return true;
}

void backend_close() {
    if (egl.context == EGL_NO_CONTEXT) return;
    eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(egl.display, egl.context);
    egl.context = EGL_NO_CONTEXT;
}

void backend_present(unsigned, int, int) {
    if (off.config.on_frame) {
        read_virtual_screen(off.pixels);
        off.config.on_frame(off.frame, off.pixels.data(), off.width, off.height);
    }
    ++off.frame;
    ++off.presented;
}

void* backend_gl_proc(const char* name) {
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

void backend_hide_pointer() {}

void backend_use_window(bool) {}

// The virtual clock's rate is the frame rate: there is no refresh to follow.
void backend_use_every_refresh(bool) {}
