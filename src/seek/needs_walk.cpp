#include "seek/needs_walk.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Span {
    int lo, hi;  // [lo, hi)
};

// Below this a filter weight is the interpolation's float noise, not a texel
// really read: a pixel centre falling exactly on a texel centre reads one texel.
constexpr double NOISE = 1e-4;

// The texels along one axis that samples between texel coordinates `lo` and
// `hi` read with a linear filter (a nearest one picks one of the same).
Span touched(double lo, double hi) {
    double first = std::floor(lo - 0.5), last = std::floor(hi - 0.5);
    bool first_unweighted = (lo - 0.5) - first >= 1 - NOISE;
    bool next_weighted = (hi - 0.5) - last > NOISE;
    return {static_cast<int>(first) + (first_unweighted ? 1 : 0),
            static_cast<int>(last) + (next_weighted ? 2 : 1)};
}

// Along a mapped axis: what the centres of pixels [a, b) sample.
Span sampled(const QuadAxis& axis, int a, int b) {
    double scale = (axis.texel1 - axis.texel0) / (axis.pixel1 - axis.pixel0);
    double ua = axis.texel0 + (a + 0.5 - axis.pixel0) * scale;
    double ub = axis.texel0 + (b - 0.5 - axis.pixel0) * scale;
    return touched(std::min(ua, ub), std::max(ua, ub));
}

// A span folded into [0, size) as a repeating texture reads it (for a clamped
// one this is more than it reads, never less).
std::vector<Span> wrapped(Span span, int size) {
    if (size <= 0) return {};
    if (span.hi - span.lo >= size) return {{0, size}};
    int lo = ((span.lo % size) + size) % size;
    int hi = lo + (span.hi - span.lo);
    if (hi <= size) return {{lo, hi}};
    return {{lo, size}, {0, hi - size}};
}

void need_texels(SeekNeeds& needs, const SurveyOp& quad, const PixelRect& pixels) {
    PixelRegion& texels = needs.textures[quad.texture];
    const TextureSize& size = quad.texture_size;
    if (size.w <= 0 || size.h <= 0) {
        // A texture of unknown size: any texel of it may be read.
        region_add(texels, {0, 0, 1 << 20, 1 << 20});
        return;
    }
    bool degenerate = quad.x.pixel0 == quad.x.pixel1 || quad.y.pixel0 == quad.y.pixel1;
    if (quad.mapped && degenerate) return;
    Span xs =
        quad.mapped ? sampled(quad.x, pixels.x0, pixels.x1) : touched(quad.x.texel0, quad.x.texel1);
    Span ys =
        quad.mapped ? sampled(quad.y, pixels.y0, pixels.y1) : touched(quad.y.texel0, quad.y.texel1);
    for (Span x : wrapped(xs, size.w))
        for (Span y : wrapped(ys, size.h)) region_add(texels, {x.lo, y.lo, x.hi, y.hi});
}

// One copy: true when it wrote texels still needed, which then need its pixels.
bool need_copied_pixels(SeekNeeds& needs, const SurveyOp& copy) {
    PixelRegion& texels = needs.textures[copy.texture];
    std::vector<PixelRect> parts = region_within(texels, copy.texels);
    const int dx = copy.pixels.x0 - copy.texels.x0, dy = copy.pixels.y0 - copy.texels.y0;
    for (const PixelRect& p : parts)
        region_add(needs.screen, {p.x0 + dx, p.y0 + dy, p.x1 + dx, p.y1 + dy});
    region_subtract(texels, copy.texels);
    return !parts.empty();
}

void widen(PixelRect* box, const PixelRegion& region) {
    if (!box) return;
    for (const PixelRect& r : region.rects) {
        if (rect_empty(r)) continue;
        *box = rect_empty(*box) ? r
                                : PixelRect{std::min(box->x0, r.x0), std::min(box->y0, r.y0),
                                            std::max(box->x1, r.x1), std::max(box->y1, r.y1)};
    }
}

}  // namespace

size_t frame_end(const SurveyLog& log, int64_t frame) {
    size_t next = static_cast<size_t>(frame) + 1;
    return next < log.frame_starts.size() ? log.frame_starts[next] : log.ops.size();
}

bool walk_back_frame(const SurveyLog& log, int64_t frame, SeekNeeds& needs,
                     PixelRect* needed_pixels) {
    widen(needed_pixels, needs.screen);
    if (frame < 0 || static_cast<size_t>(frame) >= log.frame_starts.size()) return false;
    const SurveyOp* first = log.ops.data() + log.frame_starts[static_cast<size_t>(frame)];
    const SurveyOp* op = log.ops.data() + frame_end(log, frame);
    bool wrote = false;
    while (op != first) {
        --op;
        switch (op->kind) {
            case SurveyOpKind::clear:
                needs.screen.rects.clear();
                break;
            case SurveyOpKind::copy:
                wrote = need_copied_pixels(needs, *op) || wrote;
                widen(needed_pixels, needs.screen);
                break;
            case SurveyOpKind::quad:
                for (const PixelRect& part : region_within(needs.screen, op->pixels))
                    need_texels(needs, *op, part);
                break;
        }
    }
    return wrote;
}

bool nothing_needed(const SeekNeeds& needs) {
    if (!region_empty(needs.screen)) return false;
    return std::all_of(needs.textures.begin(), needs.textures.end(),
                       [](const auto& texture) { return region_empty(texture.second); });
}
