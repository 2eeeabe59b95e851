// The framebuffer entries' declarations, which the GL table itself never names.
#define GL_GLEXT_PROTOTYPES
#include "backends/web/canvas_gl.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "gl/gl_entries.h"

namespace {

constexpr const char* CANVAS = "#canvas";
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
// How far canvas_gl_prepare has got: the context made, then each extension the
// browser offers enabled, then Emscripten's own set-up.
enum class Prepared { nothing, context, extensions, all };
Prepared prepared = Prepared::nothing;
int extensions_enabled = 0;

bool make_context() {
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
    // Enabled a few at a time below, each call a message to the GPU process.
    attributes.enableExtensionsByDefault = false;
    context = emscripten_webgl_create_context(CANVAS, &attributes);
    if (context > 0 && emscripten_webgl_make_context_current(context) == EMSCRIPTEN_RESULT_SUCCESS)
        return true;
    canvas_gl_close();
    return false;
}

// Enables the extensions Emscripten would, from the `first`, until `until`;
// returns how many it has got to, or -1 once all are.
int enable_extensions(int first, double until) {
    return EM_ASM_INT(
        {
            const gl = GL.currentContext.GLctx;
            const names = gl.getSupportedExtensions() || [];
            for (let i = $0; i < names.length; ++i) {
                if (performance.now() >= $1) return i;
                // As Emscripten's GL.initExtensions chooses them.
                if (!names[i].includes('lose_context') && !names[i].includes('debug'))
                    gl.getExtension(names[i]);
            }
            return -1;
        },
        first, until);
}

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

bool canvas_gl_prepare(double budget_ms) {
    const double until = emscripten_get_now() + budget_ms;
    switch (prepared) {
        case Prepared::nothing:
            prepared = make_context() ? Prepared::context : Prepared::all;
            return false;
        case Prepared::context:
            extensions_enabled = enable_extensions(extensions_enabled, until);
            if (extensions_enabled < 0) prepared = Prepared::extensions;
            return false;
        case Prepared::extensions:
            // The ones the emulation itself looks for are enabled by now, so
            // this finds them at once; then the fixed-function emulation sets
            // itself up on the new context as Emscripten's EGL has it do.
            EM_ASM({
                GL.initExtensions(GL.currentContext);
                Module.useWebGL = true;
                Browser.moduleContextCreatedCallbacks.forEach(function(callback) { callback(); });
            });
            prepared = Prepared::all;
            return false;
        case Prepared::all:
            return true;
    }
    return true;
}

bool canvas_gl_open() {
    if (context <= 0) prepared = Prepared::nothing;
    while (!canvas_gl_prepare(std::numeric_limits<double>::infinity())) {
    }
    return context > 0;
}

void canvas_gl_close() {
    if (context > 0) emscripten_webgl_destroy_context(context);
    context = 0;
    prepared = Prepared::nothing;
    extensions_enabled = 0;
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
