// How much of a 10-degree visual field a set of pixels covers at most.
//
// Rule: the field is a window of a third of the picture's width and height
// (213 x 160 of 640 x 480), tried at every position inside the picture; the
// count of marked pixels in each comes from a summed-area table, so every
// position is exact.
#pragma once

#include <cstdint>
#include <vector>

struct FieldSize {
    int width, height;
};

FieldSize field_of(int picture_width, int picture_height);

class FieldCoverage {
  public:
    FieldCoverage(int width, int height);
    // The most pixels with `bit` set in `mask` (width x height, rows in order)
    // that one field-sized window holds, among the windows that hold at least
    // one pixel with `held` set; 0 when no window does.
    int most_around(const std::vector<uint8_t>& mask, uint8_t bit, uint8_t held);
    int field_area() const { return field_.width * field_.height; }

  private:
    int width_, height_;
    FieldSize field_;
    // (width + 1) x (height + 1), a zero row and column first: of `bit`, of `held`.
    std::vector<int32_t> counted_, held_;
};
