// The exit statuses of the demo and of the tools built on it, each defined once.
#pragma once

// -1 for a display that cannot be opened; a Unix shell sees its low byte, 255.
#ifdef _WIN32
constexpr int EXIT_NO_DISPLAY = -1;
#else
constexpr int EXIT_NO_DISPLAY = 255;
#endif
// A picture or the music missing or unreadable; for the tools, any failure of
// their own (an output that cannot be written, ffmpeg failing).
constexpr int EXIT_BAD_DATA = 1;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_BAD_ARGUMENTS = 2;
// Stopped by an interrupt (Ctrl+C), as a shell reports a process SIGINT ended.
constexpr int EXIT_INTERRUPTED = 130;
