/*
 * Provides the soft-edged masks that shapes are built from and the float canvas they are painted
 * on. Masks are blurred, grown, moved or combined first, then used to lay colour or light on the
 * canvas. The canvas keeps premultiplied colour, and its three converters differ mainly in how
 * they treat alpha: ignoring it, ignoring it while forcing dim pixels to black, or dividing it out
 * of the colour and storing it. Mask operations return a new mask, except gaussian_blur and stamp,
 * which change the one they are given.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

Colour mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour scale(Colour c, float k) {
    return {c.r * k, c.g * k, c.b * k};
}

namespace {

// Weights reach three sigma to each side and are divided by their sum, so a blur keeps flat areas
// at their level. A sigma of 2 gives radius 6 and 13 weights.
std::vector<float> gaussian_kernel(float sigma) {
    int radius = std::max(1, static_cast<int>(std::ceil(sigma * 3)));
    std::vector<float> k(2 * radius + 1);
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        k[i + radius] = std::exp(-0.5f * i * i / (sigma * sigma));
        sum += k[i + radius];
    }
    for (float& v : k) v /= sum;
    return k;
}

uint8_t to_byte(float v) {
    // Adding 0.5 makes the cast round to nearest, so 0.5 becomes 128. Clamping first keeps the
    // cast in range when added light has pushed a colour above 1.
    float c = std::clamp(v, 0.f, 1.f) * 255.f + 0.5f;
    return static_cast<uint8_t>(c);
}

}  // namespace

// Blurs rows into tmp and then columns back into m, which equals a square 2D blur at a cost of two
// short passes. The separate buffer is needed because each pixel still reads its neighbours' old
// values. Near the border the missing neighbours count as zero, so coverage fades there.
void gaussian_blur(Mask& m, float sigma) {
    if (sigma <= 0) return;
    std::vector<float> k = gaussian_kernel(sigma);
    int r = static_cast<int>(k.size() / 2);
    Mask tmp(m.w, m.h);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            float s = 0;
            for (int i = -r; i <= r; ++i) s += m.get(x + i, y) * k[i + r];
            tmp.at(x, y) = s;
        }
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            float s = 0;
            for (int i = -r; i <= r; ++i) s += tmp.get(x, y + i) * k[i + r];
            m.at(x, y) = s;
        }
}

Mask blurred(const Mask& m, float sigma) {
    Mask out = m;
    gaussian_blur(out, sigma);
    return out;
}

Mask dilated(const Mask& m, float r) {
    // The extra pixel leaves room for the soft rim. With r = 2, a tap at distance 2 weighs 0.5,
    // one at distance 1 weighs 1, and one at distance 3 is dropped.
    int ri = static_cast<int>(std::ceil(r)) + 1;
    struct Tap {
        int dx, dy;
        float weight;
    };
    // Taps on the rim of the brush count partly, which keeps the grown edge smooth.
    std::vector<Tap> taps;
    for (int dy = -ri; dy <= ri; ++dy)
        for (int dx = -ri; dx <= ri; ++dx) {
            float w =
                std::clamp(r + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)), 0.f, 1.f);
            if (w > 0) taps.push_back({dx, dy, w});
        }
    Mask out(m.w, m.h);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            float best = 0;
            // Taking the largest weighted tap instead of a sum keeps coverage within 0..1 and
            // leaves solid areas solid.
            for (const Tap& t : taps) best = std::max(best, m.get(x + t.dx, y + t.dy) * t.weight);
            out.at(x, y) = best;
        }
    return out;
}

// Each output pixel looks back to where it came from, so positive offsets move the shape right and
// down. Uncovered pixels become 0, and what leaves the frame is lost.
Mask shifted(const Mask& m, int dx, int dy) {
    Mask out(m.w, m.h);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) out.at(x, y) = m.get(x - dx, y - dy);
    return out;
}

// Masks are combined by flat index, here and in the next two functions, so both need the same
// width and height.
Mask union_of(const Mask& a, const Mask& b) {
    Mask out(a.w, a.h);
    for (size_t i = 0; i < out.v.size(); ++i) out.v[i] = std::max(a.v[i], b.v[i]);
    return out;
}

Mask minus(const Mask& a, const Mask& b) {
    Mask out(a.w, a.h);
    // Scaling by the remaining coverage keeps edges soft: where b is 0.25, three quarters of a
    // survives.
    for (size_t i = 0; i < out.v.size(); ++i) out.v[i] = a.v[i] * (1.f - b.v[i]);
    return out;
}

Mask product(const Mask& a, const Mask& b) {
    Mask out(a.w, a.h);
    for (size_t i = 0; i < out.v.size(); ++i) out.v[i] = a.v[i] * b.v[i];
    return out;
}

void stamp(Mask& dst, const Mask& src, int x0, int y0) {
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) {
            int tx = x0 + x, ty = y0 + y;
            // Parts of src beyond dst are skipped, so the position may be negative or hang over an
            // edge.
            if (tx < 0 || ty < 0 || tx >= dst.w || ty >= dst.h) continue;
            dst.at(tx, ty) = std::max(dst.at(tx, ty), src.at(x, y));
        }
}

Canvas::Canvas(int width, int height)
    : w_(width), h_(height), px_(static_cast<size_t>(width) * height * 4, 0.f) {}

// Blends one colour over a pixel. The stored colour is already multiplied by its alpha, so the
// same (1 - a) factor applies to all four channels. The coordinates are not checked and must lie
// inside the canvas.
void Canvas::over(int x, int y, Colour c, float a) {
    float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
    a = std::clamp(a, 0.f, 1.f);
    p[0] = c.r * a + p[0] * (1 - a);
    p[1] = c.g * a + p[1] * (1 - a);
    p[2] = c.b * a + p[2] * (1 - a);
    p[3] = a + p[3] * (1 - a);
}

void Canvas::set(int x, int y, Colour c, float a) {
    float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
    p[0] = c.r * a;
    p[1] = c.g * a;
    p[2] = c.b * a;
    p[3] = a;
}

void Canvas::paint(const Mask& m, Colour c, float opacity) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            // The mask is read with unchecked at(), so it must match the canvas in size.
            float a = m.at(x, y) * opacity;
            if (a > 0) over(x, y, c, a);
        }
}

void Canvas::add_light(const Mask& m, Colour c, float gain) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            float k = m.at(x, y) * gain;
            if (k <= 0) continue;
            float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
            // Colour is added without an upper limit, so overlapping glows can pass 1 and are cut
            // only on conversion to bytes; alpha is capped here.
            p[0] += c.r * k;
            p[1] += c.g * k;
            p[2] += c.b * k;
            p[3] = std::min(1.f, p[3] + k);
        }
}

std::vector<uint8_t> Canvas::to_rgb_opaque() const {
    static constexpr int bayer[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    std::vector<uint8_t> out(static_cast<size_t>(w_) * h_ * 3);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const float* p = pixel(x, y);
            // The offset stays within half a byte level either way, so exact levels are unchanged
            // and those between are split by position. A value of 100.25 levels becomes 101 in 4
            // of every 16 pixels and 100 in the rest.
            float d = ((bayer[y & 3][x & 3] + 0.5f) / 16.f - 0.5f) / 255.f;
            for (int c = 0; c < 3; ++c)
                out[(static_cast<size_t>(y) * w_ + x) * 3 + c] = to_byte(p[c] + d);
        }
    return out;
}

std::vector<uint8_t> Canvas::to_rgb_keyed(int cutoff) const {
    std::vector<uint8_t> out(static_cast<size_t>(w_) * h_ * 3);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const float* p = pixel(x, y);
            uint8_t* o = &out[(static_cast<size_t>(y) * w_ + x) * 3];
            for (int c = 0; c < 3; ++c) o[c] = to_byte(p[c]);
            // The test uses the brightest channel after rounding and includes the cutoff itself:
            // with a cutoff of 8, (8, 3, 0) turns black while (9, 0, 0) keeps its colour.
            if (std::max({o[0], o[1], o[2]}) <= cutoff) o[0] = o[1] = o[2] = 0;
        }
    return out;
}

std::vector<uint8_t> Canvas::to_rgba() const {
    size_t n = static_cast<size_t>(w_) * h_;
    std::vector<float> rgb(n * 3, 0.f);
    std::vector<uint8_t> known(n, 0);
    std::vector<uint8_t> out(n * 4);
    for (size_t i = 0; i < n; ++i) {
        const float* p = &px_[i * 4];
        float a = std::clamp(p[3], 0.f, 1.f);
        out[i * 4 + 3] = to_byte(a);
        // A pixel whose alpha rounds to 0 counts as unknown, which also avoids dividing by zero or
        // a tiny alpha. Its colour comes from the spreading passes below.
        if (out[i * 4 + 3] == 0) continue;
        for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = p[c] / a;
        known[i] = 1;
    }
    // Spread edge colours a few pixels into the transparent area.
    for (int pass = 0; pass < 6; ++pass) {
        // New pixels are marked in a copy, so a pass reads only colours known before it began.
        // Each pass therefore grows the edge by one pixel in all directions; marking them in
        // `known` would smear colour along the scan order.
        std::vector<uint8_t> next = known;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                size_t i = static_cast<size_t>(y) * w_ + x;
                if (known[i]) continue;
                float sum[3] = {0, 0, 0};
                int count = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w_ || ny >= h_) continue;
                        size_t j = static_cast<size_t>(ny) * w_ + nx;
                        if (!known[j]) continue;
                        for (int c = 0; c < 3; ++c) sum[c] += rgb[j * 3 + c];
                        ++count;
                    }
                if (count == 0) continue;
                for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = sum[c] / count;
                next[i] = 1;
            }
        known.swap(next);
    }
    // Only colour is written here. Bled pixels keep alpha 0 and stay invisible, and those beyond
    // the reach of the six passes stay black.
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) out[i * 4 + c] = to_byte(rgb[i * 3 + c]);
    return out;
}
