// A one-line progress bar on standard error: frames done, rate and time left.
// Silent unless standard error is a terminal.
#pragma once

#include <chrono>
#include <cstdint>

class Progress {
  public:
    explicit Progress(int64_t total_frames);
    void update(int64_t frames_done);
    void finish();  // clears the line

  private:
    using Clock = std::chrono::steady_clock;
    bool enabled_;
    int64_t total_;
    Clock::time_point start_, last_draw_;
    bool drawn_ = false;
};
