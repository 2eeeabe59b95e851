// Sets of pixels (or texels) as a few rectangles: what a seek still needs of
// the framebuffer or of a texture while it walks back through surveyed frames.
#pragma once

#include <vector>

// [x0, x1) x [y0, y1).
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

bool rect_empty(const PixelRect& rect);
PixelRect rect_intersection(const PixelRect& a, const PixelRect& b);

// Disjoint rectangles. Past a limit they are merged into their bounding box,
// which can only make the set larger: a seek then draws more, never less.
struct PixelRegion {
    std::vector<PixelRect> rects;
};

bool region_empty(const PixelRegion& region);
void region_add(PixelRegion& region, const PixelRect& rect);
void region_subtract(PixelRegion& region, const PixelRect& rect);
// The parts of `region` inside `rect`.
std::vector<PixelRect> region_within(const PixelRegion& region, const PixelRect& rect);
