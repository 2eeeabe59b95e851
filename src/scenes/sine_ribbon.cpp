/*
 * Computes the ribbon's phase, heights and zoom without keeping state, so the caller carries the
 * phase from square to square.
 */
#include "scenes/sine_ribbon.h"

#include "runtime/runtime.h"

float advance_ribbon_phase(float phase) {
    return static_cast<float>(phase + 0.01);
}

int32_t ribbon_square_y(float phase, int i, int32_t t) {
    double u = sin_deg(phase);
    double v = cos_deg(phase);
    // The integer sums are made before the conversion to real.
    double along1 = static_cast<double>(i / 2 + t);
    double along2 = static_cast<double>(i / 3 + t);
    // At phase 0 with i = 1 and t = 0, y1 is 240, y2 is 213 and the mean 226.
    auto y1 = static_cast<int32_t>(240 + 200 * u * sin_deg(100 * u + along1));
    auto y2 = static_cast<int32_t>(240 + 150 * v * cos_deg(100 * v + along2));
    return (y1 + y2) / 2;
}

float ribbon_zoom(float phase) {
    return static_cast<float>(sin_deg(static_cast<double>(phase) / 6) / 20);
}
