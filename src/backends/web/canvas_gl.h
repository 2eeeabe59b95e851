// The page's canvas and its WebGL2 context, through Emscripten's own HTML5
// and WebGL interfaces, under its fixed-function GL emulation.
#pragma once

// The GL entries the GL table loads (gl/gl_entries.h), as linked.
void* canvas_gl_proc(const char* name);
// Makes the context and sets Emscripten up on it, a step of about budget_ms a
// call (all at once is longer than a task may take on a phone); true, doing
// nothing, once done or once the browser has given no context.
bool canvas_gl_prepare(double budget_ms);
// Makes the context current, prepared at once if not yet; false when the
// browser gives none.
bool canvas_gl_open();
void canvas_gl_close();
// The drawing buffer at the canvas's displayed size in device pixels.
void fit_canvas_to_window(int& out_w, int& out_h);
