// The framebuffer entries' declarations, which the GL table itself never names.
#define GL_GLEXT_PROTOTYPES
#include "backends/web/canvas_gl.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstring>

#include "gl/gl_entries.h"

namespace {

constexpr const char* CANVAS = "#canvas";
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;

}  // namespace

// WebGL2 has every entry the table loads, so they link directly: Emscripten's
// own lookup by name would bring in every WebGL entry's JavaScript and a table
// of their names in the wasm, for these few.
void* canvas_gl_proc(const char* name) {
#define LINKED(ret, entry, params, args) \
    if (std::strcmp(name, "gl" #entry) == 0) return reinterpret_cast<void*>(&gl##entry);
    GL_LOADED_ENTRIES(LINKED)
#undef LINKED
    return nullptr;
}

bool canvas_gl_open() {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    // WebGL2 (blits, RGB8 render buffers); no antialiasing, which WebGL would
    // refuse as a blit target, and no alpha, so the page never shows through.
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = false;
    attributes.depth = false;
    attributes.stencil = false;
    attributes.antialias = false;
    context = emscripten_webgl_create_context(CANVAS, &attributes);
    if (context <= 0 ||
        emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        canvas_gl_close();
        return false;
    }
    // The fixed-function emulation sets itself up on a new context as
    // Emscripten's EGL has it do.
    EM_ASM({
        Module.useWebGL = true;
        Browser.moduleContextCreatedCallbacks.forEach(function(callback) { callback(); });
    });
    return true;
}

void canvas_gl_close() {
    if (context > 0) emscripten_webgl_destroy_context(context);
    context = 0;
}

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
