// Float pictures that the picture makers paint into, and their conversion to 8-bit pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Colour {
    float r = 0, g = 0, b = 0;
};

Colour mix(Colour a, Colour b, float t);
Colour scale(Colour c, float k);

// The palette every picture draws from, so the set reads as one piece.
namespace palette {
inline constexpr Colour ember{0.78f, 0.16f, 0.07f};
inline constexpr Colour orange{1.00f, 0.45f, 0.08f};
inline constexpr Colour amber{1.00f, 0.68f, 0.16f};
inline constexpr Colour gold{1.00f, 0.84f, 0.42f};
inline constexpr Colour cream{1.00f, 0.95f, 0.82f};
inline constexpr Colour teal{0.10f, 0.78f, 0.74f};
inline constexpr Colour sky{0.35f, 0.72f, 1.00f};
inline constexpr Colour blue{0.14f, 0.36f, 0.90f};
inline constexpr Colour navy{0.05f, 0.08f, 0.22f};
inline constexpr Colour dusk{0.34f, 0.10f, 0.40f};
inline constexpr Colour rose{0.95f, 0.30f, 0.38f};
}  // namespace palette

// A coverage channel, 0..1 per pixel.
struct Mask {
    int w = 0, h = 0;
    std::vector<float> v;

    Mask() = default;
    Mask(int width, int height)
        : w(width), h(height), v(static_cast<size_t>(width) * height, 0.f) {}
    float& at(int x, int y) { return v[static_cast<size_t>(y) * w + x]; }
    float at(int x, int y) const { return v[static_cast<size_t>(y) * w + x]; }
    // Zero outside the mask, so shifted or blurred shapes fade out instead of smearing edges.
    float get(int x, int y) const { return x < 0 || y < 0 || x >= w || y >= h ? 0.f : at(x, y); }
};

// Coverage from a signed distance (pixels, negative inside), sampled at pixel centres.
// A one-pixel ramp across the boundary is what makes the edges anti-aliased.
template <class Sdf>
Mask shape_mask(int w, int h, Sdf sdf) {
    Mask m(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float d = sdf(x + 0.5f, y + 0.5f);
            float c = 0.5f - d;
            m.at(x, y) = c < 0 ? 0 : (c > 1 ? 1 : c);
        }
    return m;
}

void gaussian_blur(Mask& m, float sigma);
Mask blurred(const Mask& m, float sigma);
// Grows a shape by r pixels (a round brush), for outlines.
Mask dilated(const Mask& m, float r);
Mask shifted(const Mask& m, int dx, int dy);
Mask union_of(const Mask& a, const Mask& b);
Mask minus(const Mask& a, const Mask& b);
Mask product(const Mask& a, const Mask& b);
// Copies src into dst with its top-left corner at (x, y), keeping the larger coverage.
void stamp(Mask& dst, const Mask& src, int x, int y);

// Premultiplied RGBA in floats; unpainted pixels are transparent black.
class Canvas {
  public:
    Canvas(int width, int height);
    int width() const { return w_; }
    int height() const { return h_; }

    // Paints a colour through a mask, over what is there.
    void paint(const Mask& m, Colour c, float opacity = 1.f);
    template <class ColourAt>
    void paint_fn(const Mask& m, ColourAt colour_at, float opacity = 1.f) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                float a = m.at(x, y) * opacity;
                if (a > 0) over(x, y, colour_at(x + 0.5f, y + 0.5f), a);
            }
    }
    // Fills every pixel opaquely from a function of the pixel centre.
    template <class ColourAt>
    void fill_fn(ColourAt colour_at) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) set(x, y, colour_at(x + 0.5f, y + 0.5f), 1.f);
    }
    // Adds light (glows, flares); coverage grows with it so it also shows in alpha pictures.
    void add_light(const Mask& m, Colour c, float gain = 1.f);

    void over(int x, int y, Colour c, float a);
    void set(int x, int y, Colour c, float a);
    const float* pixel(int x, int y) const { return &px_[(static_cast<size_t>(y) * w_ + x) * 4]; }

    // Opaque RGB, composited over black, with ordered dither against banding in gradients.
    std::vector<uint8_t> to_rgb_opaque() const;
    // RGB for pictures whose pure black becomes transparent when loaded: everything dimmer
    // than `cutoff` (0..255) becomes exactly black, so faint glow tails do not leave an
    // opaque haze around the shape.
    std::vector<uint8_t> to_rgb_keyed(int cutoff) const;
    // Straight RGBA; colour is bled outward into transparent pixels so linear
    // filtering at the edges does not pull in dark fringes.
    std::vector<uint8_t> to_rgba() const;

  private:
    int w_, h_;
    std::vector<float> px_;
};
