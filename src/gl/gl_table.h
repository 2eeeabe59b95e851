// Every GL entry point the program calls, as one table of function pointers:
// the real driver's, a silent set while a seek runs frames unseen, or a silent
// set with a few entries listened to (the seek's survey). Entry
// points past GL 1.1 come from the context at run time (Windows' GL library
// exports only 1.1), and in the Linux download all of them do. Code calls the
// usual gl* names through gl.h.
#pragma once

#include <string>

#include "gl/gl_entries.h"
#include "gl/run_local.h"

// The table every gl* call goes through: the calling run's (gl/run_local.h).
extern RUN_LOCAL RUN_LOCAL_CONSTINIT GlApi gl_api;

using GlProcLoader = void* (*)(const char* name);
// Fills the entries past GL 1.1 (all of them with AFTERGLOW_GL_FROM_LOADER)
// from the current context. On failure names the
// first missing entry point in `missing` and returns false.
bool gl_api_load(GlProcLoader get_proc, std::string& missing);
// Whether the GL 1.1 entries, too, stay null until gl_api_load (a build with
// AFTERGLOW_GL_FROM_LOADER, whose executable names no GL library): a back end
// that draws before the display loads the table must load it first.
bool gl_api_all_from_loader();
// Whether gl_api_load fills in what the browser's GL lacks (gl/browser_gaps.h):
// always in the browser build; elsewhere a test turns it on to compare pixels.
void gl_api_fill_browser_gaps(bool on);
// Silent: drawing and state entries do nothing (queries still answer). This
// and the two below change the calling run's table only.
void gl_api_silence(bool silent);
bool gl_api_silent();
// glEnd as the code calls it (gl.h): the calling run's glEnd, then, unless the
// browser's fill-ins are on (they hold glEnd back to batch quads), what
// gl_keep_draws_apart adds.
void gl_end_own_draw();
// An empty glBegin/glEnd of points through `api`, so that a native driver draws
// what came before it as a draw of its own (see gl_table.cpp); nothing in the
// browser's build.
void gl_keep_draws_apart(const GlApi& api);
// The silent table, for a caller that listens to some entries, and a way to use it.
GlApi gl_api_silent_table();
void gl_api_use(const GlApi& api);
