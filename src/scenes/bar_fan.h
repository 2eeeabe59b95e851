// The fan of 72 bars radiating from near the screen centre at 5-degree steps,
// turning one degree per frame, their pivots wandering with a phase.
#pragma once

#include <array>
#include <cstdint>

struct Bar {
    float phase;       // the phase after this bar's step
    int32_t x, y;      // pivot offset from the screen centre
    int32_t rotation;  // degrees
};

constexpr int BAR_COUNT = 72;

// Advances `phase` by one frame's 72 steps and returns the bars in drawing order.
std::array<Bar, BAR_COUNT> bar_fan_layout(float& phase, int32_t frame);
// Draws one frame of the fan with the current colour, blend and alpha.
void draw_bar_fan(float& phase, int32_t frame, int32_t width);
