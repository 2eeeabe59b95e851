/*
 * Paints lettering in layers and supplies the shape and colours of a striped sun. The sun's
 * distance function and its gradient are independent, and the caller combines them.
 */
#include "style.h"

#include <algorithm>
#include <cmath>

#include "shapes.h"

void paint_lettering(Canvas& canvas, const Mask& text, float y0, float y1,
                     const LetterStyle& style) {
    Mask body = style.outline > 0 ? dilated(text, style.outline) : text;
    if (style.glow_sigma > 0) {
        // The glow starts from letters grown one pixel past the outline, so it still shows once
        // outline and fill are painted over it.
        Mask glow = blurred(dilated(text, style.outline + 1), style.glow_sigma);
        canvas.add_light(glow, style.glow_colour, style.glow_gain);
    }
    if (style.outline > 0) canvas.paint(body, style.outline_colour);
    // The fill goes on last, over the outline's inner part. y0 and y1 must differ, since their
    // difference is the divisor.
    canvas.paint_fn(text, [&](float, float y) {
        return mix(style.top, style.bottom, std::clamp((y - y0) / (y1 - y0), 0.f, 1.f));
    });
}

float sd_striped_sun(float x, float y, float cx, float cy, float r, int stripes) {
    float d = std::hypot(x - cx, y - cy) - r;
    // Gaps start just below the centre and thicken toward the rim.
    float top = cy + r * 0.05f;
    float band = (cy + r - top) / stripes;
    if (y > top) {
        float k = (y - top) / band;
        int i = static_cast<int>(k);
        float pos = (k - i) * band;  // distance into the band
        // With r = 100 and 5 stripes a band is 19 pixels; its gap grows from 4.75 in the first
        // band to 12.35 in the last.
        float gap = band * (0.15f + 0.5f * (i + 1) / stripes);
        float into_gap = std::min(pos, gap - pos);  // >0 inside the gap
        // A positive distance means outside, so the maximum cuts the gap out of the disc. Between
        // gaps, the negated distance to the nearer gap edge keeps the field continuous.
        if (pos < gap)
            d = std::max(d, into_gap);
        else
            d = std::max(d, -std::min(pos - gap, band - pos));
    }
    return d;
}

Colour sunset_gradient(float t) {
    t = std::clamp(t, 0.f, 1.f);
    if (t < 0.5f) return mix(palette::gold, palette::orange, t * 2);
    return mix(palette::orange, palette::rose, (t - 0.5f) * 2);
}
