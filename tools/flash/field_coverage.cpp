/*
 * Finds the fullest window position by building a summed-area table and then reading each window's
 * count from four of its cells. The table is a member reused between calls, so one object must not
 * serve two calls at once.
 */
#include "field_coverage.h"

#include <algorithm>

FieldSize field_of(int picture_width, int picture_height) {
    // Division rounds down: 640 x 480 gives 213 x 160.
    return {picture_width / 3, picture_height / 3};
}

FieldCoverage::FieldCoverage(int width, int height)
    : width_(width),
      height_(height),
      field_(field_of(width, height)),
      table_(static_cast<size_t>(width + 1) * (height + 1), 0) {}

int FieldCoverage::most_in_a_field(const std::vector<uint8_t>& mask, uint8_t bit) {
    const int stride = width_ + 1;
    for (int y = 0; y < height_; ++y) {
        const uint8_t* row = mask.data() + static_cast<size_t>(y) * width_;
        int32_t* above = table_.data() + static_cast<size_t>(y) * stride;
        int32_t* here = above + stride;
        int32_t run = 0;
        for (int x = 0; x < width_; ++x) {
            run += (row[x] & bit) != 0;
            // Each cell holds the marked pixels above and to the left of it. Row 0 and column 0
            // are never written and keep their initial zeros.
            here[x + 1] = above[x + 1] + run;
        }
    }
    int most = 0;
    for (int y = 0; y + field_.height <= height_; ++y) {
        const int32_t* top = table_.data() + static_cast<size_t>(y) * stride;
        const int32_t* bottom = top + static_cast<size_t>(field_.height) * stride;
        for (int x = 0; x + field_.width <= width_; ++x) {
            // The top-left block is subtracted twice, so it is added back once.
            int32_t count = bottom[x + field_.width] - bottom[x] - top[x + field_.width] + top[x];
            most = std::max(most, static_cast<int>(count));
        }
    }
    return most;
}
