// Where the squares of the sine ribbon go: 1280 squares across the screen,
// each one advancing the ribbon's phase a little.
#pragma once

#include <cstdint>

constexpr int RIBBON_SQUARES = 1280;

// The phase after one more square, kept in single precision like the variable.
float advance_ribbon_phase(float phase);

// x of square i (1..1280): two squares per column.
inline int32_t ribbon_square_x(int i) {
    return i / 2;
}

// y of square i: the mean of two curves whose swing follows the phase and whose
// wave runs along the ribbon with the clock t (milliseconds).
int32_t ribbon_square_y(float phase, int i, int32_t t);

// The zoom step and turn that follow the ribbon's phase.
float ribbon_zoom(float phase);
