/*
 * Redraws one terminal line in place, at most once per REDRAW_EVERY after the first draw. The rate
 * is the average since construction, so the time left reflects the whole run, not the latest
 * frames.
 */
#include "progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int BAR_WIDTH = 30;
constexpr auto REDRAW_EVERY = std::chrono::milliseconds(200);

// Rounds to the nearest second and has no hours: 125.4 gives "2:05", 3600 gives "60:00".
std::string minutes_text(double seconds) {
    long whole = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

}  // namespace

// The total is at least 1 because update divides by it.
Progress::Progress(int64_t total_frames)
    : enabled_(isatty(STDERR_FILENO) == 1),
      total_(std::max<int64_t>(total_frames, 1)),
      start_(Clock::now()),
      last_draw_(start_) {}

void Progress::update(int64_t frames_done) {
    if (!enabled_) return;
    auto now = Clock::now();
    if (drawn_ && now - last_draw_ < REDRAW_EVERY) return;
    last_draw_ = now;
    drawn_ = true;
    double elapsed = std::chrono::duration<double>(now - start_).count();
    double rate = elapsed > 0 ? static_cast<double>(frames_done) / elapsed : 0;
    // Capped so that a run longer than expected cannot overfill the bar; 50 of 200 frames fill 30
    // * 50 / 200 = 7 cells.
    int64_t shown = std::min(frames_done, total_);
    int filled = static_cast<int>(BAR_WIDTH * shown / total_);
    std::string bar(filled, '#');
    bar.resize(BAR_WIDTH, '.');
    std::string eta = rate > 0 ? minutes_text(static_cast<double>(total_ - shown) / rate) : "?";
    std::fprintf(stderr, "\r[%s] %lld/%lld frames  %.1f frames/s  ETA %s\033[K", bar.c_str(),
                 static_cast<long long>(frames_done), static_cast<long long>(total_), rate,
                 eta.c_str());
    std::fflush(stderr);
}

void Progress::finish() {
    if (!enabled_ || !drawn_) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    drawn_ = false;
}
