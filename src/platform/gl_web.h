// The browser's GL is WebGL2 under Emscripten's fixed-function emulation, which
// lacks a few things the table promises; these fill them in.
#pragma once

#include "gl_table.h"

// Wraps the state-changing entries of `api` so the state the emulation cannot
// save (glPushAttrib) or report (glIsEnabled) is kept here, and adapts texture
// definitions to what WebGL2 accepts.
void web_gl_fill_gaps(GlApi& api);
