// The grid of frames a run advances on: frame i reads floor(i * 1000 * den / num)
// ms at the rate num / den, so every frame lands on a whole millisecond the
// same way in the program, the renderer, the flash tools and the back ends.
#pragma once

#include <cstdint>

struct FrameRate {
    int64_t num = 60, den = 1;  // frames per second, num / den
};

// The clock reading of frame `frame`.
constexpr int64_t frame_ms(int64_t frame, FrameRate rate) {
    return frame * 1000 * rate.den / rate.num;
}

// The first frame whose reading is at or after `ms`: frame_ms(i) >= ms exactly
// when i * 1000 * den >= ms * num.
constexpr int64_t first_frame_at(int64_t ms, FrameRate rate) {
    const int64_t per_frame = 1000 * rate.den;
    return (ms * rate.num + per_frame - 1) / per_frame;
}
