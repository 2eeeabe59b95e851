// Walks the surveyed frames back from the last target, carrying what is still
// needed of the framebuffer and of each texture: a quad drawing needed pixels
// needs the texels it samples there, a copy that wrote needed texels needs the
// pixels it copied, and a clear ends the need for what the screen held before.
// A frame is drawn when it wrote something needed, or when what it leaves on
// the screen is still needed (a target, or a screen a later frame reads before
// any clear). A run that plays on from the last target starts the walk needing
// every texel any copy has written by then: a later frame may read any of them.
#include "seek/seek_plan.h"

#include <algorithm>
#include <cmath>
#include <map>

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

struct Needs {
    PixelRegion screen;
    std::map<TextureName, PixelRegion> textures;
};

void need_texels(Needs& needs, const SurveyOp& quad, const PixelRect& pixels) {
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
bool need_copied_pixels(Needs& needs, const SurveyOp& copy) {
    PixelRegion& texels = needs.textures[copy.texture];
    std::vector<PixelRect> parts = region_within(texels, copy.texels);
    const int dx = copy.pixels.x0 - copy.texels.x0, dy = copy.pixels.y0 - copy.texels.y0;
    for (const PixelRect& p : parts)
        region_add(needs.screen, {p.x0 + dx, p.y0 + dy, p.x1 + dx, p.y1 + dy});
    region_subtract(texels, copy.texels);
    return !parts.empty();
}

// One frame's calls, last first; true when one of them wrote something needed.
bool walk_back(const SurveyOp* first, const SurveyOp* op, Needs& needs) {
    bool wrote = false;
    while (op != first) {
        --op;
        switch (op->kind) {
            case SurveyOpKind::clear:
                needs.screen.rects.clear();
                break;
            case SurveyOpKind::copy:
                wrote = need_copied_pixels(needs, *op) || wrote;
                break;
            case SurveyOpKind::quad:
                for (const PixelRect& part : region_within(needs.screen, op->pixels))
                    need_texels(needs, *op, part);
                break;
        }
    }
    return wrote;
}

// Where frame `frame`'s calls end in the log.
size_t frame_end(const SurveyLog& log, int64_t frame) {
    size_t next = static_cast<size_t>(frame) + 1;
    return next < log.frame_starts.size() ? log.frame_starts[next] : log.ops.size();
}

// Every texel a copy wrote up to the end of frame `last`: the others are still
// black, as a fresh start left them, in both runs.
void need_every_written_texel(const SurveyLog& log, int64_t last, Needs& needs) {
    const size_t stop = frame_end(log, std::min<int64_t>(
                                           last, static_cast<int64_t>(log.frame_starts.size()) - 1));
    for (size_t i = 0; i < stop; ++i)
        if (log.ops[i].kind == SurveyOpKind::copy)
            region_add(needs.textures[log.ops[i].texture], log.ops[i].texels);
}

bool nothing_needed(const Needs& needs) {
    if (!region_empty(needs.screen)) return false;
    return std::all_of(needs.textures.begin(), needs.textures.end(),
                       [](const auto& texture) { return region_empty(texture.second); });
}

}  // namespace

std::vector<bool> plan_frames_to_draw(const SurveyLog& log, std::vector<int64_t> targets,
                                      int64_t end, bool plays_on) {
    std::vector<bool> drawn(end + 1, false);
    Needs needs;
    if (plays_on) need_every_written_texel(log, end, needs);
    std::sort(targets.begin(), targets.end());
    const int64_t first_target = targets.empty() ? end + 1 : targets.front();
    for (int64_t frame = end; frame >= 0; --frame) {
        if (std::binary_search(targets.begin(), targets.end(), frame))
            region_add(needs.screen, {0, 0, log.viewport_w, log.viewport_h});
        bool shows_needed = !region_empty(needs.screen);
        bool wrote = false;
        if (static_cast<size_t>(frame) < log.frame_starts.size()) {
            size_t begin = log.frame_starts[frame];
            wrote = walk_back(log.ops.data() + begin, log.ops.data() + frame_end(log, frame), needs);
        }
        drawn[frame] = shows_needed || wrote;
        // Below every target, once nothing is needed nothing earlier can be.
        if (frame <= first_target && nothing_needed(needs)) break;
    }
    return drawn;
}
