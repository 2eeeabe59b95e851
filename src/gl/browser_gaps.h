// The browser's GL is WebGL2 under Emscripten's fixed-function emulation, which
// lacks a few things the GL table promises; these fill them in. They are plain
// GL underneath, so the native tests run them too and compare the pixels.
#pragma once

#include "gl/gl_entries.h"

// Wraps entries of `api`: the state the emulation cannot save (glPushAttrib) or
// report (glIsEnabled, texture level sizes) is shadowed here; a clear-colour
// query is answered without asking WebGL; capture textures are defined as RGB;
// glVertex2d goes through glVertex2f; consecutive quads are drawn as one batch.
void fill_browser_gl_gaps(GlApi& api);

// The attribute stack over the shadow, and glVertex2d: the browser build links
// the GL names of these to them.
void APIENTRY browser_push_attrib(GLbitfield mask);
void APIENTRY browser_pop_attrib();
void APIENTRY browser_vertex2d(GLdouble x, GLdouble y);
// Draws the quads a batch still holds back (browser_quad_batch.h); before GL goes silent.
void close_browser_quad_batch();
