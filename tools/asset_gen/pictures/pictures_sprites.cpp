// Small sprites that are drawn many times, faint or additive: soft light on black.
#include <cmath>

#include "picture_makers.h"
#include "shapes.h"

namespace {

// A mask filled from a function of the offset from the picture centre.
template <class Fn>
Mask radial(int n, Fn fn) {
    // Offsets are taken at pixel centres. For n = 64 they run from -31.5 to 31.5, so the sprite is
    // symmetric and no pixel lies exactly on the centre. Values are stored as `fn` returns them,
    // and may exceed 1.
    Mask m(n, n);
    float c = n / 2.f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) m.at(x, y) = fn(x + 0.5f - c, y + 0.5f - c);
    return m;
}

// Brings additive sprites to exact black before the picture's edge, so no square shows.
float window(float r, float edge) {
    // 1 at the centre, 0.5625 halfway out, 0 at `edge` and beyond. Squaring makes the curve arrive
    // at zero with no slope, so the cut leaves no visible rim. `edge` must stay below half the
    // picture size for the border to be black.
    float t = std::clamp(1 - (r / edge) * (r / edge), 0.f, 1.f);
    return t * t;
}

// Peaks at 1, with 0.61 left at one sigma and 0.14 at two. The sign of d does not matter, so
// passing r - radius draws a soft ring.
float gauss(float d, float sigma) {
    return std::exp(-0.5f * d * d / (sigma * sigma));
}

}  // namespace

Drawn make_pic03(const MakerInputs&) {
    const int n = 64;
    Canvas canvas(n, n);
    using namespace palette;
    // Three layers build the star: a wide orange glow, gold rays, then a small bright core.
    canvas.add_light(radial(n,
                            [](float x, float y) {
                                return gauss(std::hypot(x, y), 9) * window(std::hypot(x, y), 30);
                            }),
                     orange, 0.55f);
    canvas.add_light(radial(n,
                            [](float x, float y) {
                                float r = std::hypot(x, y);
                                float cross = gauss(y, 0.9f) * std::exp(-std::abs(x) / 8) +
                                              gauss(x, 0.9f) * std::exp(-std::abs(y) / 8);
                                // Turns the axes by 45 degrees (0.7071 is half the square root of
                                // 2), so the same ray formula draws the diagonals. Their falloff
                                // length is 4 px against 8, and their strength 0.45, which keeps
                                // the upright cross dominant.
                                float u = (x + y) * 0.7071f, v = (x - y) * 0.7071f;
                                float diag = gauss(u, 0.8f) * std::exp(-std::abs(v) / 4) +
                                             gauss(v, 0.8f) * std::exp(-std::abs(u) / 4);
                                return (cross + 0.45f * diag) * window(r, 30);
                            }),
                     gold, 0.9f);
    // Needs no window: with sigma 2.6 the value is practically zero long before the border.
    canvas.add_light(radial(n, [](float x, float y) { return gauss(std::hypot(x, y), 2.6f); }),
                     cream, 1.1f);
    // Drawn blended rather than added, so its dimmest halo is trimmed: it would only
    // darken what lies under it.
    return {canvas, 8};
}

Drawn make_pic07(const MakerInputs&) {
    const int n = 128;
    // The shape stands on row 68, near the middle of the picture, and points up to row 5, leaving
    // the lower part empty.
    const float cx = 64, base = 68, tip = 5;
    Canvas canvas(n, n);
    using namespace palette;
    Mask shape(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float v = (base - (y + 0.5f)) / (base - tip);  // 0 at the base, 1 at the tip
            // Beyond this range the sine below turns negative, and raising that to a fractional
            // power gives NaN.
            if (v <= 0 || v >= 1) continue;
            // Widest a little below the middle, drawn to a point at the tip.
            float half = 30 * std::pow(std::sin(kPi * v), 0.75f) * (1 - 0.35f * v);
            // Horizontal distance to the outline, negative outside, where smoothstep turns it into
            // 0. Full strength needs 16 px, so near the tip, where half the width is less, even
            // the middle column stays dim. At v = 0.9 the half width is about 8.5 px and `soft`
            // reaches only about 0.55.
            float inside = half - std::abs(x + 0.5f - cx);
            float soft = smoothstep(0, 16, inside);
            shape.at(x, y) = std::pow(soft, 1.3f) * smoothstep(0, 0.12f, v);
        }
    canvas.paint_fn(shape, [&](float x, float y) {
        // Must use the same base and tip as the mask, or the colours slide along the shape. v =
        // 0.25 gives equal parts gold and orange, v = 0.5 pure orange, and the tip ends in rose.
        float v = std::clamp((base - y) / (base - tip), 0.f, 1.f);
        Colour c = v < 0.5f ? mix(gold, orange, v * 2) : mix(orange, rose, (v - 0.5f) * 2);
        // A pale vein down the middle.
        float vein = std::exp(-0.5f * (x - cx) * (x - cx) / 2.5f) * (1 - v) * 0.7f;
        return mix(c, cream, vein);
    });
    return {canvas};
}

Drawn make_flare(const MakerInputs&) {
    const int n = 128;
    // Just inside the 64 px half width, so the windowed layers reach black before the border.
    const float edge = 62;
    Canvas canvas(n, n);
    using namespace palette;
    canvas.add_light(radial(n,
                            [&](float x, float y) {
                                float r = std::hypot(x, y);
                                return gauss(r, 24) * window(r, edge);
                            }),
                     orange, 0.3f);
    canvas.add_light(radial(n,
                            [&](float x, float y) {
                                float r = std::hypot(x, y);
                                return std::exp(-r / 9) * window(r, edge);
                            }),
                     amber, 0.7f);
    canvas.add_light(radial(n,
                            [&](float x, float y) {
                                float r = std::hypot(x, y);
                                // A thin ring of radius 43. The window leaves about 0.27 of it
                                // there, so changing `edge` also changes the ring's brightness.
                                return gauss(r - 43, 1.8f) * window(r, edge);
                            }),
                     teal, 0.3f);
    canvas.add_light(radial(n,
                            [&](float x, float y) {
                                float r = std::hypot(x, y);
                                // The horizontal streak fades over 20 px; the vertical one is half
                                // as strong and fades over 11 px.
                                float streak = gauss(y, 1.1f) * std::exp(-std::abs(x) / 20) +
                                               0.5f * gauss(x, 1.0f) * std::exp(-std::abs(y) / 11);
                                return streak * window(r, edge);
                            }),
                     cream, 0.8f);
    canvas.add_light(radial(n, [](float x, float y) { return gauss(std::hypot(x, y), 3.2f); }),
                     Colour{1, 1, 1}, 1.2f);
    return {canvas};
}

Drawn make_pic22(const MakerInputs&) {
    const int n = 64;
    const float r0 = 24;
    Canvas canvas(n, n);
    using namespace palette;
    canvas.add_light(radial(n,
                            [&](float x, float y) {
                                float r = std::hypot(x, y);
                                // Nearly flat in the middle and steep at the rim: 0.12 at the
                                // centre, 0.15 at r = 12, close to 0.62 just inside r0. The window
                                // then keeps only about 0.13 of the light at r0, so the rim is
                                // much dimmer than these figures suggest.
                                float fill = r < r0 ? 0.12f + 0.5f * std::pow(r / r0, 4.f) : 0.f;
                                return (fill + gauss(r - r0, 1.5f)) * window(r, 30);
                            }),
                     sky, 0.8f);
    canvas.add_light(radial(n,
                            [&](float x, float y) {
                                float r = std::hypot(x, y);
                                // A halo centred 2.5 px outside the rim, at r = 26.5.
                                return gauss(r - r0 - 2.5f, 2.5f) * window(r, 30);
                            }),
                     teal, 0.35f);
    // The glint: a bright spot and a short arc on the upper left.
    canvas.add_light(radial(n,
                            [&](float x, float y) {
                                // Adding 9 to both offsets puts the spot at (-9, -9), which is up
                                // and left because y grows downwards.
                                float spot = gauss(std::hypot(x + 9, y + 9), 3);
                                float r = std::hypot(x, y);
                                float a = std::atan2(y, x);
                                // The arc lies at radius 17 around an angle of -2.3 radians, about
                                // -132 degrees, close to the spot's direction of -135. Its angular
                                // spread of 0.35 is about 20 degrees.
                                float arc = gauss(r - 17, 1.3f) * gauss(a + 2.3f, 0.35f);
                                return spot + 0.7f * arc;
                            }),
                     cream, 1.0f);
    return {canvas};
}
