// The browser's batching of consecutive quads (a fill-in of browser_gaps.h).
#pragma once

#include "gl/gl_entries.h"

// Wraps every entry of `api`: glBegin/glEnd of quads, one after another, go to
// its driver as one batch; any other call first draws what the batch holds.
// (close_browser_quad_batch, in browser_gaps.h, draws what it holds.)
void batch_quads(GlApi& api);
