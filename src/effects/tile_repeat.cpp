// Replaces the frame by an n x n grid of reduced copies of itself.
#include "capture.h"
#include "effects.h"

int tile_repeat(int32_t n) {
    const float m = static_cast<float>(n);
    effect_begin(Blending::off);
    effect_capture_screen();
    effect_begin_drawing();
    glColor3f(1, 1, 1);
    // Single-precision counters, bottom row first, left to right within a row.
    for (float j = 0; j <= m - 1; j += 1) {
        for (float i = 0; i <= m - 1; i += 1) {
            const double left = -1 + 2.0 * i / m, right = -1 + 2.0 * (i + 1) / m;
            const double bottom = -1 + 2.0 * j / m, top = -1 + 2.0 * (j + 1) / m;
            effect_quad(static_cast<float>(left), static_cast<float>(bottom),
                        static_cast<float>(right), static_cast<float>(top), 0, capture_u(),
                        capture_v());
        }
    }
    effect_end();
    return 0;
}
