// Where the transport bar sits over the picture, and what a click on it means.
#pragma once

#include <optional>

#include "backends/common/letterbox.h"

struct BarLayout {
    int x0, y0, x1, y1;      // the strip, GL window coordinates (y up)
    int track_x0, track_x1;  // the timeline's extent inside it
    int track_y0, track_y1;
    int unit;                // one pixel of the bar's 3 x 5 font
};

// Along the bottom of the picture, scaled with it.
BarLayout bar_layout(const PictureRect& picture);
// The fraction of the timeline at a point of the output (y up), when the
// point is on the strip; left and right of the track are its ends.
std::optional<double> bar_fraction_at(const BarLayout& bar, int x, int y);
