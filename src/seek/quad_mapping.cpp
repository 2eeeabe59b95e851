// The quads' geometry: which pixels a quad covers and which texels they read.
#include "seek/quad_mapping.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Pairs each of the quad's two x (or y) values with one texture coordinate;
// false when the quad is not such a rectangle.
bool axis_of(std::span<const QuadCorner> quad, float QuadCorner::*place, float QuadCorner::*coord,
             float pixels, float texels, QuadAxis& axis) {
    const QuadCorner& a = quad.front();
    const QuadCorner* b = nullptr;
    for (const QuadCorner& v : quad) {
        if (v.*place == a.*place) {
            if (v.*coord != a.*coord) return false;
            continue;
        }
        if (!b) b = &v;
        if (v.*place != b->*place || v.*coord != b->*coord) return false;
    }
    if (!b) return false;
    auto to_pixel = [pixels](float ndc) { return (ndc + 1) / 2 * pixels; };
    axis = {to_pixel(a.*place), to_pixel(b->*place), a.*coord * texels, b->*coord * texels};
    return true;
}

// The pixels whose centres lie between an axis' two edges, give or take the
// rasteriser's snapping of the corners to its sub-pixel grid.
std::pair<int, int> covered(const QuadAxis& axis) {
    constexpr double SNAP = 1.0 / 64;
    double lo = std::min(axis.pixel0, axis.pixel1), hi = std::max(axis.pixel0, axis.pixel1);
    return {static_cast<int>(std::ceil(lo - 0.5 - SNAP)),
            static_cast<int>(std::ceil(hi - 0.5 + SNAP))};
}

// Any texel between the extreme texture coordinates, anywhere on the screen.
void map_loosely(std::span<const QuadCorner> quad, PixelRect screen, SurveyOp& op) {
    auto [s0, s1] =
        std::minmax_element(quad.begin(), quad.end(),
                            [](const QuadCorner& a, const QuadCorner& b) { return a.s < b.s; });
    auto [t0, t1] =
        std::minmax_element(quad.begin(), quad.end(),
                            [](const QuadCorner& a, const QuadCorner& b) { return a.t < b.t; });
    op.mapped = false;
    op.pixels = screen;
    op.x = {0, 0, s0->s * op.texture_size.w, s1->s * op.texture_size.w};
    op.y = {0, 0, t0->t * op.texture_size.h, t1->t * op.texture_size.h};
}

}  // namespace

SurveyOp quad_read(std::span<const QuadCorner> quad, TextureSize size, bool plain, int viewport_w,
                   int viewport_h) {
    SurveyOp op;
    op.kind = SurveyOpKind::quad;
    op.texture_size = size;
    const PixelRect screen{0, 0, viewport_w, viewport_h};
    const auto w = static_cast<float>(viewport_w), h = static_cast<float>(viewport_h);
    if (plain && axis_of(quad, &QuadCorner::x, &QuadCorner::s, w, size.w, op.x) &&
        axis_of(quad, &QuadCorner::y, &QuadCorner::t, h, size.h, op.y)) {
        op.mapped = true;
        auto [x0, x1] = covered(op.x);
        auto [y0, y1] = covered(op.y);
        op.pixels = rect_intersection(screen, {x0, y0, x1, y1});
    } else {
        map_loosely(quad, screen, op);
    }
    return op;
}
