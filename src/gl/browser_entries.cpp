// Entry points Emscripten's GL emulation lacks, under their GL names so the GL
// table links.
#include "gl/browser_gaps.h"

extern "C" {

void glPushAttrib(GLbitfield mask) {
    browser_push_attrib(mask);
}

void glPopAttrib() {
    browser_pop_attrib();
}

void glVertex2d(GLdouble x, GLdouble y) {
    browser_vertex2d(x, y);
}

// WebGL has neither logic operations nor texture read-back; only the native
// tests use them, so in the browser they are never called.
void glLogicOp(GLenum) {}
void glGetTexImage(GLenum, GLint, GLenum, GLenum, void*) {}

}  // extern "C"
