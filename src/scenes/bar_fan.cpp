/*
 * Steps the caller's phase once per bar and turns the resulting offsets and angles into rectangles
 * around (320, 240).
 */
#include "scenes/bar_fan.h"

#include "runtime/runtime.h"

std::array<Bar, BAR_COUNT> bar_fan_layout(float& phase, int32_t frame) {
    std::array<Bar, BAR_COUNT> bars{};
    for (int n = 0; n < BAR_COUNT; ++n) {
        int32_t a = 1 + 5 * n;
        // Each step is subtracted in double and rounded back to float, so one subtraction of 0.36
        // could end on a slightly different phase.
        phase = static_cast<float>(phase - 0.005);
        // A sum in the sine but a product in the cosine: x drifts, y jumps.
        bars[n].x = static_cast<int32_t>(30 * sin_deg(a + static_cast<double>(phase)));
        bars[n].y = static_cast<int32_t>(30 * cos_deg(a * static_cast<double>(phase)));
        bars[n].rotation = a + frame;
        bars[n].phase = phase;
    }
    return bars;
}

void draw_bar_fan(float& phase, int32_t frame, int32_t width) {
    for (const Bar& bar : bar_fan_layout(phase, frame)) {
        set_rotation(bar.rotation);
        draw_rect(bar.x + 320, bar.y + 240, width, 500);
    }
}
