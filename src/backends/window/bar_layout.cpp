/*
 * Lays the bar out in whole units scaled from the picture's height, and maps a point on it back to
 * a timeline fraction.
 */
#include "backends/window/bar_layout.h"

#include <algorithm>

namespace {
constexpr int TEXT_UNITS = 3 + 9 * 4 + 2 + 8 * 4 + 3;
}  // namespace

BarLayout bar_layout(const PictureRect& picture) {
    // A picture 1080 high gives unit 6 and a strip 66 high.
    const int unit = std::max(1, picture.h / 160);
    BarLayout bar{};
    bar.unit = unit;
    bar.x0 = picture.x0 + 4 * unit;
    bar.x1 = picture.x0 + picture.w - 4 * unit;
    bar.y0 = picture.y0 + 4 * unit;
    bar.y1 = bar.y0 + 11 * unit;
    bar.track_x0 = bar.x0 + 10 * unit;
    // Room on the right for "m:ss/m:ss scene nn": 18 glyphs of 4 units and gaps.
    bar.track_x1 = bar.x1 - TEXT_UNITS * unit;
    bar.track_y0 = (bar.y0 + bar.y1) / 2 - unit;
    bar.track_y1 = bar.track_y0 + 2 * unit;
    return bar;
}

std::optional<double> bar_fraction_at(const BarLayout& bar, int x, int y) {
    if (y < bar.y0 || y >= bar.y1 || x < bar.x0 || x >= bar.x1) return std::nullopt;
    // In a narrow picture the track's width can reach zero or less, hence the divisor's minimum of
    // 1.
    double fraction = double(x - bar.track_x0) / std::max(1, bar.track_x1 - bar.track_x0);
    return std::clamp(fraction, 0.0, 1.0);
}
