// Emblems and bold graphics: crisp shapes that stay readable when alpha-tested.
#include <cmath>

#include "picture_makers.h"
#include "shapes.h"
#include "style.h"

namespace {

// The swapped arguments and the negated dy, with y growing downward, put zero at the top: a point
// to the right (1, 0) gives π/2 and one to the left gives -π/2. The result spans -π to π, so
// callers add an offset before numbering sectors.
float angle_of(float dx, float dy) {
    return std::atan2(dx, -dy);
}  // 0 up, clockwise

}  // namespace

// Layers go on back to front, each painted over the last: rays, beads, navy disc, teal ring, sun,
// highlight. Each mask is n by n like the canvas, because paint_fn reads the mask at every canvas
// pixel without a bounds check.
Drawn make_pic01(const MakerInputs&) {
    const int n = 256;
    const Vec2 c{128, 128};
    Canvas canvas(n, n);
    using namespace palette;

    // Dark rays read against the orange backdrop of the opening scenes.
    std::vector<Vec2> rays = star_points(c, 16, 125, 100);
    Mask star = shape_mask(n, n, [&](float x, float y) { return sd_polygon(rays, {x, y}); });
    // The blend runs from 0 at radius 96 to 1 at 126. It starts just outside the navy disc of
    // radius 94, which later covers the middle of the star.
    canvas.paint_fn(star, [&](float x, float y) {
        float r = length(Vec2{x, y} - c);
        return mix(blue, navy, std::clamp((r - 96) / 30, 0.f, 1.f));
    });
    // Amber beads between the rays, separate islands of the alpha channel.
    Mask beads(n, n);
    for (int i = 0; i < 16; ++i) {
        // Odd multiples of π/16 put the beads half a step off the multiples of π/8. Bead 0 sits at
        // 11.25 degrees, about (150, 17). Centres are some 44 px apart, so beads of radius 5.5
        // never touch, and they begin at radius 107.5, clear of the disc.
        float a = kPi * (2 * i + 1) / 16;
        Vec2 p{c.x + 113 * std::sin(a), c.y - 113 * std::cos(a)};
        // Stamping keeps the larger coverage, so the beads collect in one mask and are painted in
        // a single pass. The offset is 0, 0 because each bead is already drawn in full-picture
        // coordinates.
        stamp(beads,
              shape_mask(n, n,
                         [&](float x, float y) {
                             return sd_circle({x, y}, p, 5.5f);
                         }),
              0, 0);
    }
    canvas.paint(beads, amber);
    canvas.paint(shape_mask(n, n,
                            [&](float x, float y) {
                                return sd_circle({x, y}, c, 94);
                            }),
                 navy);
    canvas.paint(shape_mask(n, n,
                            [&](float x, float y) {
                                return sd_ring({x, y}, c, 88, 3.5f);
                            }),
                 teal);
    // The sun itself: striped lower half showing the navy backing through the gaps.
    Mask sun =
        shape_mask(n, n, [&](float x, float y) { return sd_striped_sun(x, y, c.x, c.y, 76, 5); });
    // Maps the sun's height to 0..1: y = 52 at its top gives 0 and y = 204 at its bottom gives 1.
    // The 152 is twice the radius of 76, so the two must change together.
    canvas.paint_fn(sun, [&](float, float y) { return sunset_gradient((y - (c.y - 76)) / 152); });
    // A soft highlight on the upper left of the disc.
    Mask shine = shape_mask(n, n, [&](float x, float y) {
        // The maximum with a negated distance subtracts the second disc from the first. Shifting
        // that disc 14 right and 12 down leaves a crescent about 18 px thick at the upper left.
        // Its radius of 66 leaves 10 px of sun outside it for the blur to fade into.
        return std::max(sd_circle({x, y}, c, 66), -sd_circle({x, y}, {c.x + 14, c.y + 12}, 66));
    });
    canvas.paint(blurred(shine, 2), cream, 0.55f);
    return {canvas};
}

Drawn make_pic02(const MakerInputs&) {
    const int n = 256;
    const Vec2 c{128, 128};
    Canvas canvas(n, n);
    using namespace palette;

    // An eight-pointed compass star with bevelled faces: each tip is lit on one side.
    auto bevel = [&](float x, float y, Colour light, Colour dark) {
        // Each sector is 22.5 degrees, so a tip every 45 degrees lies on a sector boundary with a
        // light face clockwise of it and a dark one on the other side. Adding 4π gives sector
        // numbers from 24 to 40. A turn holds 16 sectors, an even count, so the alternation
        // carries on across the seam at the bottom.
        float a = angle_of(x - c.x, y - c.y);
        float seg = std::floor((a + 4 * kPi) / (kPi / 8));
        return static_cast<int>(seg) % 2 == 0 ? light : dark;
    };
    std::vector<Vec2> big = star_points(c, 8, 124, 52);
    Mask star = shape_mask(n, n, [&](float x, float y) { return sd_polygon(big, {x, y}); });
    // A transparent ring cut through the star keeps the alpha outline interesting.
    Mask cut = shape_mask(n, n, [&](float x, float y) { return sd_ring({x, y}, c, 80, 3.5f); });
    // The ring has to come out of the mask before painting, since painting over cannot make a
    // pixel transparent again. The shapes painted later stay within radius 74, so the slot at
    // radius 80 remains open.
    star = minus(star, cut);
    canvas.paint_fn(star, [&](float x, float y) { return bevel(x, y, gold, ember); });
    std::vector<Vec2> small = star_points(c, 8, 74, 40, kPi / 8);
    Mask diag = shape_mask(n, n, [&](float x, float y) { return sd_polygon(small, {x, y}); });
    canvas.paint_fn(diag, [&](float x, float y) {
        // This star is turned by π/8, exactly one sector. Taking the same angle off keeps the
        // light face clockwise of each tip; calling bevel directly would swap the two sides.
        float a = angle_of(x - c.x, y - c.y) - kPi / 8;
        float seg = std::floor((a + 4 * kPi) / (kPi / 8));
        return static_cast<int>(seg) % 2 == 0 ? amber : orange;
    });
    canvas.paint(shape_mask(n, n,
                            [&](float x, float y) {
                                return sd_circle({x, y}, c, 46);
                            }),
                 navy);
    canvas.paint(shape_mask(n, n,
                            [&](float x, float y) {
                                return sd_ring({x, y}, c, 40, 2.5f);
                            }),
                 teal);
    std::vector<Vec2> spark = star_points(c, 4, 34, 9);
    Mask core = shape_mask(n, n, [&](float x, float y) { return sd_polygon(spark, {x, y}); });
    // Four tips are four sectors apart, an even number, so bevel lights every tip on the same side
    // here too.
    canvas.paint_fn(core, [&](float x, float y) { return bevel(x, y, cream, sky); });
    return {canvas};
}

Drawn make_pic06(const MakerInputs&) {
    const int n = 300;
    const Vec2 c{150, 150};
    Canvas canvas(n, n);
    using namespace palette;
    canvas.paint(shape_mask(n, n,
                            [&](float x, float y) {
                                return sd_ring({x, y}, c, 138, 4);
                            }),
                 teal);
    canvas.paint(shape_mask(n, n,
                            [&](float x, float y) {
                                return sd_ring({x, y}, c, 128, 1.5f);
                            }),
                 sky);
    // No disc is painted behind this sun, unlike in make_pic01, so the gaps between its stripes
    // stay transparent.
    Mask sun =
        shape_mask(n, n, [&](float x, float y) { return sd_striped_sun(x, y, c.x, c.y, 118, 7); });
    canvas.paint_fn(sun, [&](float, float y) { return sunset_gradient((y - (c.y - 118)) / 236); });
    return {canvas};
}

Drawn make_pic10(const MakerInputs&) {
    const int n = 320;
    const Vec2 c{160, 160};
    Canvas canvas(n, n);
    using namespace palette;
    const int bars = 60;
    const float inner = 74;
    Mask all(n, n);
    for (int i = 0; i < bars; ++i) {
        float a = 2 * kPi * i / bars;
        // Two slow waves give the ring a lively but symmetric-free outline.
        float level = 0.5f + 0.3f * std::sin(i * 0.61f) + 0.2f * std::cos(i * 0.23f + 1.3f);
        // The two waves keep level within 0..1, so bars are 14 to 76 px long and end at most 150
        // px from the centre, before their rounded tips. Bar 0 has a level of about 0.55 and a
        // length of about 48.
        float len = 14 + 62 * std::clamp(level, 0.f, 1.f);
        Vec2 d{std::sin(a), -std::cos(a)};
        Vec2 p0 = c + d * inner, p1 = c + d * (inner + len);
        stamp(all,
              shape_mask(n, n,
                         [&](float x, float y) {
                             return sd_capsule({x, y}, p0, p1, 3.4f);
                         }),
              0, 0);
    }
    canvas.paint_fn(all, [&](float x, float y) {
        // Colour follows distance from the centre, not position along each bar: gold falls at
        // radius 109 and full cream at 144, so only long bars reach the palest tones.
        float t = (length(Vec2{x, y} - c) - inner) / 70;
        return t < 0.5f ? mix(amber, gold, t * 2) : mix(gold, cream, (t - 0.5f) * 2);
    });
    canvas.paint(shape_mask(n, n,
                            [&](float x, float y) {
                                return sd_ring({x, y}, c, 64, 3);
                            }),
                 teal);
    canvas.paint(shape_mask(n, n,
                            [&](float x, float y) {
                                return sd_circle({x, y}, c, 54);
                            }),
                 navy);
    canvas.paint(shape_mask(n, n,
                            [&](float x, float y) {
                                return sd_ring({x, y}, c, 42, 2.5f);
                            }),
                 sky);
    // A play mark in the middle.
    std::vector<Vec2> tri{{c.x - 12, c.y - 20}, {c.x + 22, c.y}, {c.x - 12, c.y + 20}};
    // The triangle reaches 22 px right but only 12 left, which puts its three corners at nearly
    // equal distances from the centre and makes it look centred in the ring.
    canvas.paint(shape_mask(n, n,
                            [&](float x, float y) {
                                return sd_polygon(tri, {x, y});
                            }),
                 orange);
    return {canvas};
}

Drawn make_pic12(const MakerInputs&) {
    const int w = 360, h = 240;
    const Vec2 c{180, 120};
    const float radius = 68;
    const float tilt = -0.26f;
    Canvas canvas(w, h);
    using namespace palette;

    // Ring coordinates: u along the ring's long axis, v across it, scaled to a circle.
    auto ring_uv = [&](float x, float y) {
        // This only rotates; the result is still in pixels, and callers divide by 165 and 36 to
        // turn the ellipse into a circle. With y downward, the negative tilt raises the ring's
        // right end.
        float dx = x - c.x, dy = y - c.y;
        float u = dx * std::cos(tilt) + dy * std::sin(tilt);
        float v = -dx * std::sin(tilt) + dy * std::cos(tilt);
        return Vec2{u, v};
    };
    // Distance to the ring's edges in pixels: ellipse level differences divided by the
    // level's gradient, so the edge ramp is one pixel wide all the way round.
    auto ring_cover = [&](float x, float y) {
        Vec2 p = ring_uv(x, y);
        const float a = 165, b = 36;
        // The level e is 1 on the outer edge and 0.74 on the inner one. At (170, 0) it is about
        // 1.03 with gradient 1/165, giving 5 px outside. The floor on e avoids 0/0 at the centre.
        float e = std::max(1e-3f, std::hypot(p.x / a, p.y / b));
        float grad = std::hypot(p.x / (a * a), p.y / (b * b)) / e;
        float outer = (e - 1) / grad, inner = (0.74f - e) / grad;
        // Positive within 1.2 px of level 0.87, so the maximum below cuts a 2.4 px slit that
        // divides the ring in two.
        float gap = 1.2f - std::abs(e - 0.87f) / grad;
        return std::max({outer, inner, gap});
    };
    Mask ring = shape_mask(w, h, ring_cover);
    auto ring_colour = [&](float x, float y) {
        Vec2 p = ring_uv(x, y);
        float e = std::hypot(p.x / 165, p.y / 36);
        return mix(teal, sky, std::clamp((e - 0.74f) / 0.26f, 0.f, 1.f));
    };
    Mask behind(w, h), front(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Negative v is the half above the long axis, which passes behind the planet. Each
            // pixel goes whole into one mask, so no coverage is lost along the split. The
            // half-pixel offset matches the centres shape_mask sampled.
            bool upper = ring_uv(x + 0.5f, y + 0.5f).y < 0;
            (upper ? behind : front).at(x, y) = ring.at(x, y);
        }
    canvas.paint_fn(behind, ring_colour);

    Mask planet = shape_mask(w, h, [&](float x, float y) { return sd_circle({x, y}, c, radius); });
    canvas.paint_fn(planet, [&](float x, float y) {
        float nx = (x - c.x) / radius, ny = (y - c.y) / radius;
        // Treats the disc as a sphere and finds the normal's depth. Edge pixels with partial
        // coverage can have centres just beyond the radius, where the root would otherwise be of a
        // negative number.
        float nz = std::sqrt(std::max(0.f, 1 - nx * nx - ny * ny));
        // Lit from the upper left; never fully dark so the night side stays opaque.
        float light = std::clamp(-0.55f * nx - 0.5f * ny + 0.67f * nz, 0.f, 1.f);
        float band = 0.5f + 0.5f * std::sin((ny + 0.08f * std::sin(nx * 5)) * 14);
        Colour base = mix(amber, ember, band * 0.6f);
        // Brightness runs from 0.22 in shadow to about 1.12 facing the light; the middle of the
        // disc, with light at 0.67, gets about 0.82.
        return scale(base, 0.22f + 0.9f * light);
    });
    // Must follow the planet, so that this half crosses in front of it.
    canvas.paint_fn(front, ring_colour);
    // A few distant sparks.
    const Vec2 sparks[] = {{40, 40}, {318, 52}, {300, 206}, {62, 196}, {250, 24}};
    for (int i = 0; i < 5; ++i) {
        // The index also sets the size, so the sparks shrink from 9 to 5 in the order listed.
        std::vector<Vec2> s = star_points(sparks[i], 4, 9 - i, 2);
        canvas.paint(shape_mask(w, h,
                                [&](float x, float y) {
                                    return sd_polygon(s, {x, y});
                                }),
                     i % 2 ? gold : cream);
    }
    return {canvas};
}
