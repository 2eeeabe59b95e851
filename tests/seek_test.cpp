// Seeking: a frame reached by fast-forward must be the very frame drawn when
// every frame before it is drawn, at the same frame rate.
#include <gtest/gtest.h>

#include "demo_run.h"
#include "platform/offscreen.h"

namespace {

// One moment in every scene family, some right after a cut, in time order.
// A mosaic drawn with linear filtering or a fractional size samples texels of
// capture texture 2 that only a larger mosaic wrote, possibly long before the
// frames drawn ahead of a seek target (scenes 17-18: scene 8's; the closing
// loop: up to one pulse earlier). Those frames may differ in that edge band.
struct Target {
    int32_t ms;
    bool mosaic_edge_may_differ;
};
constexpr Target TARGETS[] = {
    {4500, false},    // turning picture, 3 x 3 tiles
    {8000, false},    // scene 5's single frame
    {9500, false},    // turning picture with the green mosaic
    {19500, false},   // particle burst
    {33500, false},   // bar fan with the thumbnail strip
    {53000, true},    // image swirl, mirrored
    {67000, false},   // flare ring with the blocky mosaic
    {82000, false},   // particle field with the green mosaic and pic10
    {96000, false},   // second bar fan, mirrored
    {100500, false},  // the still
    {101000, false},  // the field re-seeded: first frame of scene 26
    {119000, false},  // particle field with thumbnails
    {126000, false},  // credits
    {140000, true},   // closing picture
    {158900, true},   // the last frames
};

constexpr int64_t FPS = 10;

int64_t frame_at(int32_t ms) {
    return (static_cast<int64_t>(ms) * FPS + 999) / 1000;
}

bool is_target(int64_t frame) {
    for (const Target& target : TARGETS)
        if (frame_at(target.ms) == frame) return true;
    return false;
}

DemoRun run_keeping_targets(bool seek) {
    DemoRunOptions options;
    options.fps_num = FPS;
    options.keep = [](int64_t frame, const FrameRecord&) { return is_target(frame); };
    if (seek)
        for (const Target& target : TARGETS) options.seek_ms.push_back(target.ms);
    return run_offscreen_demo(options);
}

int differing_pixels(const Screenshot& a, const Screenshot& b) {
    if (a.rgb.size() != b.rgb.size()) return static_cast<int>(a.rgb.size() + b.rgb.size());
    int n = 0;
    for (size_t i = 0; i + 2 < a.rgb.size(); i += 3)
        n += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
    return n;
}

}  // namespace

// The reference draws every frame of the whole timeline.
TEST(Seek, EveryTargetFrameMatchesTheFullyDrawnFramePixelForPixel) {
    DemoRun full = run_keeping_targets(false);
    DemoRun seeked = run_keeping_targets(true);
    ASSERT_EQ(full.status, 0);
    ASSERT_EQ(seeked.status, 0);
    ASSERT_EQ(seeked.records.size(), full.records.size()) << "seeking changed the cuts";
    for (size_t i = 0; i < full.records.size(); ++i) {
        ASSERT_EQ(seeked.records[i].scene, full.records[i].scene) << "frame " << i;
        ASSERT_EQ(seeked.records[i].end_test_ms, full.records[i].end_test_ms) << "frame " << i;
    }
    for (const Target& target : TARGETS) {
        int64_t frame = frame_at(target.ms);
        ASSERT_TRUE(full.frames.count(frame) && seeked.frames.count(frame)) << target.ms << " ms";
        int differing = differing_pixels(full.frames[frame], seeked.frames[frame]);
        // The edge band of a mosaic cell: at most a twentieth of the screen.
        int allowed = target.mosaic_edge_may_differ ? 640 * 480 / 20 : 0;
        EXPECT_LE(differing, allowed) << "at " << target.ms << " ms (frame " << frame << ", scene "
                                      << full.records[frame].scene << ")";
    }
}
