// What the flash analysis measures of one 8-bit sRGB pixel.
//
// Rules:
// - Each channel c = value / 255 is linearised as c / 12.92 when c <= 0.04045,
//   else ((c + 0.055) / 1.055) ^ 2.4.
// - Relative luminance Y = 0.2126 R + 0.7152 G + 0.0722 B of the linear values.
// - A pixel is saturated red when R / (R + G + B) >= 0.8 of the linear values;
//   black (all three zero) is not red.
// - Chromaticity is CIE 1976 u' = 4X / (X + 15Y + 3Z), v' = 9Y / (X + 15Y + 3Z),
//   X Y Z from the linear values by the sRGB (D65) matrix. Black has none and
//   takes the white point's, as every grey has.
#pragma once

#include <array>
#include <cstdint>

struct Chromaticity {
    float u = 0, v = 0;
    bool red = false;
};

class ColourMeasure {
  public:
    ColourMeasure();
    float luminance(uint8_t r, uint8_t g, uint8_t b) const {
        return 0.2126f * linear_[r] + 0.7152f * linear_[g] + 0.0722f * linear_[b];
    }
    Chromaticity chromaticity(uint8_t r, uint8_t g, uint8_t b) const;
    float linear(uint8_t c) const { return linear_[c]; }

  private:
    std::array<float, 256> linear_;
};
