// Full-screen pictures: a sunset landscape, the credits backdrop and the end card.
#include <cmath>
#include <vector>

#include "picture_makers.h"
#include "shapes.h"
#include "style.h"

namespace {

constexpr int W = SCREEN_WIDTH, H = SCREEN_HEIGHT;

// A list must be in ascending order of `at`, because gradient() settles on the first entry that is
// not below t.
struct Stop {
    float at;
    Colour colour;
};

// Holds the end colours outside the range and eases between neighbouring stops, so the rate of
// change drops to zero at a stop and no hard band shows there. With kDuskSky and t = 0.485, the
// third stop matches, k = 0.135 / 0.27 = 0.5 and the two colours get equal weight. The list must
// not be empty, since front() is read first.
Colour gradient(const std::vector<Stop>& stops, float t) {
    if (t <= stops.front().at) return stops.front().colour;
    for (size_t i = 1; i < stops.size(); ++i)
        if (t <= stops[i].at) {
            float k = (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at);
            return mix(stops[i - 1].colour, stops[i].colour, smoothstep(0, 1, k));
        }
    return stops.back().colour;
}

// Dusk sky from deep navy overhead to gold at the horizon.
const std::vector<Stop> kDuskSky = {{0.00f, {0.02f, 0.04f, 0.13f}},
                                    {0.35f, {0.22f, 0.08f, 0.34f}},
                                    {0.62f, {0.78f, 0.25f, 0.34f}},
                                    {0.84f, {1.00f, 0.50f, 0.16f}},
                                    {1.00f, {1.00f, 0.78f, 0.42f}}};

// One star per 10 x 10 cell at most, brighter higher up.
float star_light(float x, float y, float fade_from, float fade_to, int seed) {
    // A star may sit anywhere in its cell, so light from a neighbouring cell can reach this pixel.
    // Looking only at the pixel's own cell would cut stars off at cell borders.
    int cx = static_cast<int>(x / 10), cy = static_cast<int>(y / 10);
    float light = 0;
    for (int j = cy - 1; j <= cy + 1; ++j)
        for (int i = cx - 1; i <= cx + 1; ++i) {
            // About three cells in ten hold a star. Presence, x, y and brightness use seed to seed
            // + 3, so unrelated skies need seeds at least four apart.
            if (hash01(i, j, seed) > 0.3f) continue;
            float sx = (i + hash01(i, j, seed + 1)) * 10, sy = (j + hash01(i, j, seed + 2)) * 10;
            float b = 0.3f + 0.7f * hash01(i, j, seed + 3);
            float d2 = (x - sx) * (x - sx) + (y - sy) * (y - sy);
            // Falls to about 0.24 at 1 px from the star and 0.003 at 2 px, so a star stays a
            // point.
            light += b * std::exp(-d2 / 0.7f);
        }
    return light * (1 - smoothstep(fade_from, fade_to, y));
}

float noise_1d(float x, int seed, int octaves = 5) {
    return fbm(x, 0.5f, seed, octaves);
}

// A perspective grid on the ground below the horizon, in teal, fading into the distance.
// Lines closer together than a few pixels are faded out before they can shimmer, and each
// pixel averages four samples.
float grid_light(float x, float y, float horizon) {
    // The eye is 60 units above the floor, and a row d pixels below the horizon lies at depth
    // 18000 / d: 100 px down is 180 units away.
    constexpr float eye = 60, focal = 300, spacing = 40;
    auto sample = [&](float sx, float sy) {
        // At the horizon the depth would be infinite, and above it negative, which would mirror
        // the grid into the sky.
        if (sy <= horizon) return 0.f;
        float depth = eye * focal / (sy - horizon);
        float across = (sx - W / 2.f) * depth / focal;
        float px_per_unit_x = focal / depth;
        // How many pixels one unit of depth covers on this row, the slope of the depth formula. It
        // shrinks with the square of the distance to the horizon, so lines across the view crowd
        // sooner than those running away.
        float px_per_unit_z = (sy - horizon) * (sy - horizon) / (eye * focal);
        auto line = [](float coord, float px_per_unit) {
            float d =
                std::abs(coord / spacing - std::round(coord / spacing)) * spacing * px_per_unit;
            // With 40 units between lines, those running away start to show 9 px below the horizon
            // and are full at 27 px; those across start at about 52 px and are full at 90 px.
            float crowd = smoothstep(6, 18, spacing * px_per_unit);
            return std::clamp(1.1f - d, 0.f, 1.f) * crowd;
        };
        // Taking the larger value instead of the sum keeps crossings no brighter than the lines
        // themselves.
        float l = std::max(line(across, px_per_unit_x), line(depth, px_per_unit_z));
        return l * std::exp(-depth / 1800);
    };
    return 0.25f * (sample(x - 0.25f, y - 0.25f) + sample(x + 0.25f, y - 0.25f) +
                    sample(x - 0.25f, y + 0.25f) + sample(x + 0.25f, y + 0.25f));
}

// The floor the grid lies on: dark, warmed by the sun near the horizon.
Colour floor_colour(float y, float horizon, Colour glow) {
    // 1 at the horizon and 0.37 after 30 px. Meant for y at or below the horizon; above it k would
    // grow past 1.
    float k = std::exp(-(y - horizon) / 30);
    return mix(Colour{0.03f, 0.02f, 0.08f}, glow, 0.6f * k);
}

// Adds light on top of the full base colour. Nothing is clamped here, so a channel may pass 1.
Colour add(Colour a, Colour b, float k) {
    return {a.r + b.r * k, a.g + b.g * k, a.b + b.b * k};
}

}  // namespace

Drawn make_pic11(const MakerInputs&) {
    using namespace palette;
    const float horizon = 330;
    const Vec2 sun{320, 292};
    const float sun_r = 92;

    // Ridge lines, back to front; the dip in the middle lets the sun show through.
    struct Layer {
        // The ridge wanders up to `amp` above or below `base`. As y grows downwards, a positive
        // `dip` lowers it around the centre column, over a spread set by `dip_width`. A smaller
        // `scale` packs the peaks closer together.
        float base, amp, scale, dip, dip_width;
        int seed;
        Colour colour;
    };
    const Layer layers[] = {
        {258, 46, 90, 44, 110, 11, {0.52f, 0.20f, 0.36f}},
        {284, 42, 64, 42, 150, 23, {0.24f, 0.08f, 0.25f}},
        {300, 40, 46, 60, 200, 37, {0.08f, 0.04f, 0.14f}},
    };

    // Both the sky and its reflection come from here, so a change shows in both. Order matters:
    // stars go on before clouds, sun and ridges, so that those can cover them.
    auto above = [&](float x, float y) {
        Colour c = gradient(kDuskSky, y / horizon);
        c = add(c, cream, star_light(x, y, 60, 170, 5));
        // Thin cloud bands, lit from below.
        float band = smoothstep(110, 150, y) * (1 - smoothstep(220, 262, y));
        // The noise is stretched about ten times wider than tall, which turns blobs into streaks;
        // values below 0.52 leave clear sky.
        float cloud = smoothstep(0.52f, 0.72f, fbm(x / 150, y / 14, 3)) * band;
        c = mix(c, mix(dusk, rose, smoothstep(130, 250, y)), cloud * 0.75f);
        float d = sd_striped_sun(x, y, sun.x, sun.y, sun_r, 6);
        // 0.5 - d gives an edge one pixel wide: full cover at d = -0.5, half at 0, none at 0.5.
        // Full cloud halves the cover, so the bands seem to pass in front.
        float sun_cover = std::clamp(0.5f - d, 0.f, 1.f) * (1 - 0.5f * cloud);
        c = mix(c, sunset_gradient((y - sun.y + sun_r) / (2 * sun_r)), sun_cover);
        c = add(c, amber,
                0.45f * std::exp(-std::max(0.f, std::hypot(x - sun.x, y - sun.y) - sun_r) / 45));
        for (const Layer& l : layers) {
            float dip = l.dip * std::exp(-0.5f * std::pow((x - W / 2.f) / l.dip_width, 2.f));
            float ridge = l.base + l.amp * (noise_1d(x / l.scale, l.seed) - 0.5f) * 2 + dip;
            float cover = std::clamp(y - ridge + 0.5f, 0.f, 1.f);
            // Haze: the lower part of each range takes on the sky's glow.
            Colour rock = mix(l.colour, scale(orange, 0.5f), 0.25f * smoothstep(ridge, horizon, y));
            c = mix(c, rock, cover);
        }
        return c;
    };

    Canvas canvas(W, H);
    canvas.fill_fn([&](float x, float y) {
        if (y < horizon) return above(x, y);
        float k = (y - horizon) / (H - horizon);
        // Reflection, squashed and broken up by ripples.
        float ripple = 4 * std::sin(y * 0.9f) * (0.3f + k) + 3 * (fbm(x / 40, y / 3, 71) - 0.5f);
        // Squeezes 1.3 rows of scenery into one row of water: y = 430 looks up row 200, the top of
        // the sun. Far enough down this turns negative, hence the limit at 0 below.
        float ry = horizon - (y - horizon) * 1.3f;
        Colour c = above(x + ripple, std::max(ry, 0.f));
        c = mix(scale(c, 0.62f - 0.25f * k), navy, 0.25f + 0.35f * k);
        // Glitter under the sun.
        float lane = std::exp(-0.5f * std::pow((x - sun.x) / (60 + 140 * k), 2.f));
        // Long in x and thin in y, the noise makes flat dashes. The lane's spread grows from 60 px
        // at the horizon towards 200 px at the bottom.
        float glint = smoothstep(0.62f, 0.78f, fbm(x / 18, y / 1.6f, 83)) * lane;
        c = add(c, gold, 0.9f * glint);
        // The water line itself catches the light.
        c = add(c, amber, 0.35f * std::exp(-(y - horizon) / 1.5f));
        return c;
    });
    return {canvas};
}

Drawn make_pic23(const MakerInputs&) {
    using namespace palette;
    const float horizon = 250;
    // Centred on the horizon, so only the upper half of the disc shows and sunset_gradient is used
    // from 0 to 0.5.
    const Vec2 sun{320, 250};
    const float sun_r = 110;
    // This local name hides palette::sky for the rest of the function.
    const std::vector<Stop> sky = {{0.0f, {0.02f, 0.03f, 0.12f}},
                                   {0.55f, {0.16f, 0.06f, 0.30f}},
                                   {0.85f, {0.55f, 0.16f, 0.30f}},
                                   {1.0f, {0.95f, 0.42f, 0.18f}}};
    Canvas canvas(W, H);
    canvas.fill_fn([&](float x, float y) {
        if (y < horizon) {
            Colour c = gradient(sky, y / horizon);
            c = add(c, cream, star_light(x, y, 80, 200, 9));
            float d = std::hypot(x - sun.x, y - sun.y) - sun_r;
            float cover = std::clamp(0.5f - d, 0.f, 1.f);
            c = mix(c, scale(sunset_gradient((y - sun.y + sun_r) / (2 * sun_r)), 0.8f), cover);
            c = add(c, orange, 0.35f * std::exp(-std::max(0.f, d) / 40));
            return add(c, amber, 0.5f * std::exp(-(horizon - y) / 3));
        }
        Colour c = floor_colour(y, horizon, orange);
        return add(c, teal, grid_light(x, y, horizon));
    });
    return {canvas};
}

Drawn make_present(const MakerInputs& in) {
    const Fonts& fonts = in.fonts;
    using namespace palette;
    const float horizon = 335;
    const Vec2 sun{320, 262};
    const float sun_r = 136;
    Canvas canvas(W, H);
    canvas.fill_fn([&](float x, float y) {
        if (y < horizon) {
            // Starts 15% into the gradient, so the top is already past the darkest navy, yet still
            // reaches 1 at the horizon.
            Colour c = gradient(kDuskSky, 0.15f + 0.85f * y / horizon);
            c = add(c, cream, star_light(x, y, 40, 140, 13));
            float d = sd_striped_sun(x, y, sun.x, sun.y, sun_r, 6);
            c = mix(c, sunset_gradient((y - sun.y + sun_r) / (2 * sun_r)),
                    std::clamp(0.5f - d, 0.f, 1.f));
            // The glow follows the whole disc, while d above follows the striped shape, so the
            // halo stays round and even.
            float r = std::hypot(x - sun.x, y - sun.y) - sun_r;
            c = add(c, amber, 0.4f * std::exp(-std::max(0.f, r) / 55));
            return add(c, gold, 0.6f * std::exp(-(horizon - y) / 2.5f));
        }
        Colour c = floor_colour(y, horizon, orange);
        return add(c, teal, grid_light(x, y, horizon));
    });

    // Lettering must come after the fill, which would otherwise paint over it.
    Mask title(W, H);
    int size = fonts.bold.fit("afterglow", 560, 140, 140, 2);
    Font::Extent e = draw_centred(fonts.bold, title, "afterglow", size, W / 2.f, 112, 2);
    paint_lettering(canvas, title, 112 - e.height() / 2.f, 112 + e.height() / 2.f,
                    {cream, orange, 4, {0.16f, 0.04f, 0.06f}, 10, orange, 0.55f});

    Mask line(W, H);
    const std::string thanks = "thanks for watching";
    int small = fonts.bold.fit(thanks, 420, 40, 34, 1);
    // The new extent replaces the title's; its height sets where this line's shading begins and
    // ends.
    e = draw_centred(fonts.bold, line, thanks, small, W / 2.f, 412, 1);
    paint_lettering(canvas, line, 412 - e.height() / 2.f, 412 + e.height() / 2.f,
                    {sky, teal, 2.5f, {0.02f, 0.06f, 0.14f}, 5, teal, 0.5f});
    return {canvas};
}
