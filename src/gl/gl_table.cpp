#include "gl/gl_table.h"

#include "gl/browser_gaps.h"

namespace {

#ifdef AFTERGLOW_GL_FROM_LOADER
// The Linux download names no GL library: the 1.1 entries wait for gl_api_load too.
#define REAL_DRAWING(name, params, args) nullptr,
#define REAL_ENTRY(ret, name, params, args) nullptr,
#else
#define REAL_DRAWING(name, params, args) gl##name,
#define REAL_ENTRY(ret, name, params, args) gl##name,
#endif
#define NOT_LOADED(ret, name, params, args) nullptr,
// The driver's GL 1.1 entries link directly; the rest wait for gl_api_load.
#define UNLOADED_API \
    { GL_DRAWING_ENTRIES(REAL_DRAWING) GL_QUERY_ENTRIES(REAL_ENTRY) GL_LOADED_ENTRIES(NOT_LOADED) }
// Loaded once, by the thread that opens the display, before any other run starts.
GlApi real_api = UNLOADED_API;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define SILENT_ENTRY(name, params, args) \
    void APIENTRY silent_##name params {}
GL_DRAWING_ENTRIES(SILENT_ENTRY)
#undef SILENT_ENTRY
#pragma GCC diagnostic pop

GlApi silent_api() {
    GlApi api = real_api;
#define USE_SILENT(name, params, args) api.name = silent_##name;
    GL_DRAWING_ENTRIES(USE_SILENT)
#undef USE_SILENT
    api.silent = true;
    return api;
}

#ifdef __EMSCRIPTEN__
bool browser_gaps = true;
#else
bool browser_gaps = false;
#endif

}  // namespace

#ifdef AFTERGLOW_GL_FROM_LOADER
// The browser's gaps call GL 1.1 by name, which this build does not link: they
// are left out (only the browser and a native test turn them on).
void fill_browser_gl_gaps(GlApi&) {}
void close_browser_quad_batch() {}
#endif

RUN_LOCAL RUN_LOCAL_CONSTINIT GlApi gl_api = UNLOADED_API;
#undef UNLOADED_API
#undef REAL_DRAWING
#undef REAL_ENTRY
#undef NOT_LOADED

bool gl_api_load(GlProcLoader get_proc, std::string& missing) {
#define LOAD_ENTRY(ret, name, params, args)                                        \
    real_api.name = reinterpret_cast<ret(APIENTRY*) params>(get_proc("gl" #name)); \
    if (!real_api.name) {                                                          \
        missing = "gl" #name;                                                      \
        return false;                                                              \
    }
#ifdef AFTERGLOW_GL_FROM_LOADER
#define LOAD_DRAWING(name, params, args) LOAD_ENTRY(void, name, params, args)
    GL_DRAWING_ENTRIES(LOAD_DRAWING)
    GL_QUERY_ENTRIES(LOAD_ENTRY)
#undef LOAD_DRAWING
#endif
    GL_LOADED_ENTRIES(LOAD_ENTRY)
#undef LOAD_ENTRY
    if (browser_gaps) fill_browser_gl_gaps(real_api);
    gl_api_silence(gl_api.silent);
    return true;
}

bool gl_api_all_from_loader() {
#ifdef AFTERGLOW_GL_FROM_LOADER
    return true;
#else
    return false;
#endif
}

void gl_api_silence(bool on) {
    if (browser_gaps) close_browser_quad_batch();
    gl_api = on ? silent_api() : real_api;
}

GlApi gl_api_silent_table() {
    return silent_api();
}

void gl_api_use(const GlApi& api) {
    if (browser_gaps) close_browser_quad_batch();
    gl_api = api;
    gl_api.silent = true;
}

// Mesa joins glBegin/glEnd pairs of one kind drawn one after another into one
// draw, and cuts a draw in two where its vertex buffer fills, which depends on
// every vertex sent since the context was made. llvmpipe's pixels for a quad
// depend on the draw it is part of (a quad on screen, drawn after two that
// cross the screen's edge, is filtered a level apart), so a frame drawn after a
// seek's unseen frames, or after the dimmed picture's quads, could differ from
// a plain run's. A pair of another kind is never joined to either side: each
// pair of one quad is a draw of its own, whatever came before. WebGL draws
// every glEnd the emulation makes alone.
void gl_keep_draws_apart(const GlApi& api) {
#ifndef __EMSCRIPTEN__
    api.Begin(GL_POINTS);
    api.End();
#else
    (void)api;
#endif
}

void gl_end_own_draw() {
    gl_api.End();
    if (!browser_gaps) gl_keep_draws_apart(gl_api);
}

bool gl_api_silent() {
    return gl_api.silent;
}

void gl_api_fill_browser_gaps(bool on) {
    browser_gaps = on;
}
