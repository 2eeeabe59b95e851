// What one run of the timeline keeps for itself: the GL table it draws or
// records through and the runtime's state (drawing settings, random numbers,
// seek, survey). A second thread surveys the grid run beside the viewer's run,
// so these are the thread's own there. Where no such thread runs they stay
// plain globals: the browser gets no threads, and mingw-w64 emulates
// thread-local storage with a function call on every access, GL calls included.
#pragma once

#if defined(__EMSCRIPTEN__) || defined(_WIN32)
#define RUN_LOCAL
#define RUN_LOCAL_CONSTINIT
#define AFTERGLOW_SURVEY_THREAD 0
#else
#define RUN_LOCAL thread_local
// Declared constant-initialised, other files reach it without a call to the
// thread-local's wrapper.
#define RUN_LOCAL_CONSTINIT constinit
#define AFTERGLOW_SURVEY_THREAD 1
#endif
