// Consecutive quads reach the emulation as one glBegin/glEnd: it turns every
// glEnd into a buffer upload and a draw call, its largest cost per picture. A
// batch stays open across glEnd until any other call (a state change, a colour,
// a copy, a clear, presenting) closes it; the same vertices in the same order
// draw the same pixels.
#include "gl/browser_quad_batch.h"

#include "gl/browser_gaps.h"
#include "gl/gl_table.h"

namespace {

struct QuadBatch {
    GlApi inner{};      // the entries as wrapped above
    bool open = false;  // glEnd held back
    int vertices = 0;
};
QuadBatch batch;

// Under the emulation's 16-bit vertex indices, with room to spare.
constexpr int BATCH_VERTICES = 16384;

}  // namespace

void close_browser_quad_batch() {
    if (!batch.open) return;
    batch.open = false;
    batch.inner.End();
    gl_keep_draws_apart(batch.inner);
}

namespace {

void APIENTRY batch_begin(GLenum mode) {
    if (batch.open && mode == GL_QUADS && batch.vertices < BATCH_VERTICES) {
        batch.open = false;
#ifndef __EMSCRIPTEN__
        // Under the native tests each quad still reaches the driver alone,
        // as the driver's own entries send it (gl_table.cpp).
        batch.inner.End();
        gl_keep_draws_apart(batch.inner);
        batch.inner.Begin(GL_QUADS);
#endif
        return;
    }
    close_browser_quad_batch();
    batch.vertices = 0;
    batch.inner.Begin(mode);
}

void APIENTRY batch_end() {
    batch.open = true;
}

void APIENTRY batch_vertex2d(GLdouble x, GLdouble y) {
    ++batch.vertices;
    batch.inner.Vertex2d(x, y);
}

void APIENTRY batch_vertex3f(GLfloat x, GLfloat y, GLfloat z) {
    ++batch.vertices;
    batch.inner.Vertex3f(x, y, z);
}

void APIENTRY batch_tex_coord(GLfloat s, GLfloat t) {
    batch.inner.TexCoord2f(s, t);
}

#define CLOSING_ENTRY(name, params, args) \
    void APIENTRY closing_##name params { \
        close_browser_quad_batch();       \
        batch.inner.name args;            \
    }
GL_DRAWING_ENTRIES(CLOSING_ENTRY)
#undef CLOSING_ENTRY

#define CLOSING_QUERY(ret, name, params, args) \
    ret APIENTRY closing_##name params {       \
        close_browser_quad_batch();            \
        return batch.inner.name args;          \
    }
GL_QUERY_ENTRIES(CLOSING_QUERY)
GL_LOADED_ENTRIES(CLOSING_QUERY)
#undef CLOSING_QUERY

}  // namespace

void batch_quads(GlApi& api) {
    batch = QuadBatch{};
    batch.inner = api;
#define USE_CLOSING(name, params, args) api.name = closing_##name;
#define USE_CLOSING_QUERY(ret, name, params, args) api.name = closing_##name;
    GL_DRAWING_ENTRIES(USE_CLOSING)
    GL_QUERY_ENTRIES(USE_CLOSING_QUERY)
    GL_LOADED_ENTRIES(USE_CLOSING_QUERY)
#undef USE_CLOSING
#undef USE_CLOSING_QUERY
    api.Begin = batch_begin;
    api.End = batch_end;
    api.Vertex2d = batch_vertex2d;
    api.Vertex3f = batch_vertex3f;
    api.TexCoord2f = batch_tex_coord;
}
