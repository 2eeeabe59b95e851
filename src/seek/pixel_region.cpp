/*
 * Keeps a pixel set as disjoint rectangles by cutting overlaps away before storing anything.
 * Adding and subtracting share one difference routine: an addition cuts the new rectangle by those
 * held, a subtraction cuts those held by the given one.
 */
#include "seek/pixel_region.h"

#include <algorithm>

namespace {

constexpr size_t MOST_RECTS = 256;

// `rect` without `hole`: up to four bands, appended to `out`.
void append_difference(const PixelRect& rect, const PixelRect& hole, std::vector<PixelRect>& out) {
    PixelRect cut = rect_intersection(rect, hole);
    // Without an overlap the cut's edges may be inverted, so bands built from them would be wrong;
    // the rectangle is kept whole.
    if (rect_empty(cut)) {
        out.push_back(rect);
        return;
    }
    // Full-width bands come first, then the sides: (0,0,10,10) less (3,4,6,8) gives (0,0,10,4),
    // (0,8,10,10), (0,4,3,8) and (6,4,10,8).
    const PixelRect bands[] = {
        {rect.x0, rect.y0, rect.x1, cut.y0},
        {rect.x0, cut.y1, rect.x1, rect.y1},
        {rect.x0, cut.y0, cut.x0, cut.y1},
        {cut.x1, cut.y0, rect.x1, cut.y1},
    };
    for (const PixelRect& band : bands)
        if (!rect_empty(band)) out.push_back(band);
}

void merge_into_bounds(PixelRegion& region) {
    PixelRect bounds = region.rects.front();
    for (const PixelRect& r : region.rects) {
        bounds.x0 = std::min(bounds.x0, r.x0), bounds.y0 = std::min(bounds.y0, r.y0);
        bounds.x1 = std::max(bounds.x1, r.x1), bounds.y1 = std::max(bounds.y1, r.y1);
    }
    region.rects = {bounds};
}

}  // namespace

bool rect_empty(const PixelRect& rect) {
    return rect.x0 >= rect.x1 || rect.y0 >= rect.y1;
}

PixelRect rect_intersection(const PixelRect& a, const PixelRect& b) {
    // Rectangles that don't meet give inverted edges, which rect_empty reports as empty.
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

bool region_empty(const PixelRegion& region) {
    return region.rects.empty();
}

void region_add(PixelRegion& region, const PixelRect& rect) {
    if (rect_empty(rect)) return;
    std::vector<PixelRect> pieces{rect};
    for (const PixelRect& held : region.rects) {
        std::vector<PixelRect> rest;
        for (const PixelRect& piece : pieces) append_difference(piece, held, rest);
        pieces.swap(rest);
        if (pieces.empty()) return;
    }
    region.rects.insert(region.rects.end(), pieces.begin(), pieces.end());
    // Only additions merge. Merging after a subtraction could bring back the pixels just removed.
    if (region.rects.size() > MOST_RECTS) merge_into_bounds(region);
}

void region_subtract(PixelRegion& region, const PixelRect& rect) {
    std::vector<PixelRect> rest;
    for (const PixelRect& held : region.rects) append_difference(held, rect, rest);
    region.rects.swap(rest);
}

std::vector<PixelRect> region_within(const PixelRegion& region, const PixelRect& rect) {
    std::vector<PixelRect> parts;
    for (const PixelRect& held : region.rects) {
        PixelRect part = rect_intersection(held, rect);
        if (!rect_empty(part)) parts.push_back(part);
    }
    return parts;
}
