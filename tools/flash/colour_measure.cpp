/*
 * Converts 8-bit sRGB to linear light with a table filled once by the constructor, so measuring a
 * pixel needs no power function.
 */
#include "colour_measure.h"

#include <cmath>

namespace {

// D65, u'v' of any grey: the value black borrows.
constexpr float WHITE_U = 0.19784f, WHITE_V = 0.46832f;

}  // namespace

ColourMeasure::ColourMeasure() {
    for (int i = 0; i < 256; ++i) {
        double c = i / 255.0;
        linear_[i] =
            static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
}

Chromaticity ColourMeasure::chromaticity(uint8_t r, uint8_t g, uint8_t b) const {
    float lr = linear_[r], lg = linear_[g], lb = linear_[b];
    float sum = lr + lg + lb;
    // Black would make the divisor below zero, so it leaves early with the white point.
    if (sum <= 0) return {WHITE_U, WHITE_V, false};
    float x = 0.4124f * lr + 0.3576f * lg + 0.1805f * lb;
    float y = 0.2126f * lr + 0.7152f * lg + 0.0722f * lb;
    float z = 0.0193f * lr + 0.1192f * lg + 0.9505f * lb;
    float scale = 1.0f / (x + 15 * y + 3 * z);
    // Comparing against 0.8 of the sum tests the red share without a division.
    return {4 * x * scale, 9 * y * scale, lr >= 0.8f * sum};
}
