/*
 * Finds the fullest field-sized window by building two running-sum tables in one pass over the
 * mask, then sliding the window across them with four lookups per table. The tables are members
 * reused by each call, so two calls on one object must not overlap.
 */
#include "field_coverage.h"

#include <algorithm>

namespace {

int32_t in_window(const int32_t* top, const int32_t* bottom, int x, int width) {
    return bottom[x + width] - bottom[x] - top[x + width] + top[x];
}

}  // namespace

FieldSize field_of(int picture_width, int picture_height) {
    return {picture_width / 3, picture_height / 3};
}

// held_ takes its size from counted_, so counted_ must stay declared before it in the class.
FieldCoverage::FieldCoverage(int width, int height)
    : width_(width),
      height_(height),
      field_(field_of(width, height)),
      counted_(static_cast<size_t>(width + 1) * (height + 1), 0),
      held_(counted_.size(), 0) {}

int FieldCoverage::most_around(const std::vector<uint8_t>& mask, uint8_t bit, uint8_t held) {
    const int stride = width_ + 1;
    for (int y = 0; y < height_; ++y) {
        const uint8_t* row = mask.data() + static_cast<size_t>(y) * width_;
        // Writing starts at row 1 and column 1 of the tables, so the zero border set by the
        // constructor survives from call to call.
        const size_t above = static_cast<size_t>(y) * stride, here = above + stride;
        int32_t run = 0, held_run = 0;
        for (int x = 0; x < width_; ++x) {
            run += (row[x] & bit) != 0;
            held_run += (row[x] & held) != 0;
            counted_[here + x + 1] = counted_[above + x + 1] + run;
            held_[here + x + 1] = held_[above + x + 1] + held_run;
        }
    }
    const size_t down = static_cast<size_t>(field_.height) * stride;
    int most = 0;
    for (int y = 0; y + field_.height <= height_; ++y) {
        const size_t top = static_cast<size_t>(y) * stride;
        const int32_t *counted = counted_.data() + top, *holding = held_.data() + top;
        for (int x = 0; x + field_.width <= width_; ++x)
            if (in_window(holding, holding + down, x, field_.width) > 0)
                most = std::max(most, in_window(counted, counted + down, x, field_.width));
    }
    return most;
}
