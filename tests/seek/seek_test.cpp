// Seeking: a frame reached by a seek must be the very frame drawn when
// every frame before it is drawn, at the same frame rate.
#include <gtest/gtest.h>

#include "backends/offscreen/offscreen.h"
#include "demo_run.h"
#include "playback_session.h"
#include "runtime/runtime.h"
#include "runtime/seek_control.h"

namespace {

// One moment in every scene family, some right after a cut, in time order.
// Several read texels of a capture texture that a copy wrote long before: the
// soft mosaic of scenes 17-18 shows texels only scene 8's larger mosaic wrote,
// the closing loop's pulsing mosaic those of earlier pulses, and deep in scene
// 26 the soft mosaic reads an edge the frame before wrote, whose mosaic read
// the fractional cell an earlier second's larger mosaic left.
constexpr int32_t TARGETS_MS[] = {
    4500,    // turning picture, 3 x 3 tiles
    8000,    // scene 5's single frame
    9500,    // turning picture with the green mosaic
    19500,   // particle burst
    33500,   // bar fan with the thumbnail strip
    45000,   // image swirl with the soft mosaic
    53000,   // image swirl, mirrored
    60000,   // flare ring with the soft mosaic
    67000,   // flare ring, mirrored, with the blocky mosaic
    82000,   // particle field with the green mosaic and pic10
    96000,   // second bar fan, mirrored
    100500,  // the still
    101000,  // the field re-seeded: first frame of scene 26
    110000,  // nine seconds into scene 26's double mosaic
    119000,  // particle field with thumbnails
    126000,  // credits
    140000,  // closing picture
    150000,  // closing picture, later pulses
    158900,  // the last frames
};

// The rate of the playback's uninterrupted run, which is this test's reference.
constexpr int64_t FPS = SESSION_FPS;

int64_t frame_at(int32_t ms) {
    return (static_cast<int64_t>(ms) * FPS + 999) / 1000;
}

bool is_target(int64_t frame) {
    for (int32_t ms : TARGETS_MS)
        if (frame_at(ms) == frame) return true;
    return false;
}

}  // namespace

// The reference draws every frame of the whole timeline: the playback's
// uninterrupted run (a hash of each frame's pixels).
TEST(Seek, EveryTargetFrameMatchesTheFullyDrawnFramePixelForPixel) {
    const ReferenceRun& full = reference_run();
    DemoRunOptions options;
    options.fps_num = FPS;
    options.keep = [](int64_t frame, const FrameRecord&) { return is_target(frame); };
    options.seek_ms.assign(std::begin(TARGETS_MS), std::end(TARGETS_MS));
    DemoRun seeked = run_offscreen_demo(options);
    ASSERT_EQ(full.status, 0);
    ASSERT_EQ(seeked.status, 0);
    ASSERT_EQ(seeked.records.size(), full.scenes.size()) << "seeking changed the cuts";
    for (size_t i = 0; i < full.scenes.size(); ++i) {
        ASSERT_EQ(seeked.records[i].scene, full.scenes[i]) << "frame " << i;
        ASSERT_EQ(seeked.records[i].end_test_ms, full.end_test_ms[i]) << "frame " << i;
    }
    for (int32_t ms : TARGETS_MS) {
        int64_t frame = frame_at(ms);
        ASSERT_TRUE(seeked.frames.count(frame)) << ms << " ms";
        const std::vector<uint8_t>& rgb = seeked.frames[frame].rgb;
        EXPECT_EQ(pixels_hash(rgb.data(), rgb.size()), full.hashes.at(frame))
            << "at " << ms << " ms (frame " << frame << ", scene " << full.scenes[frame]
            << ") the seek drew other pixels";
    }
}

// The music waits through the seek and starts where the clock has got to,
// sample-exact, together with the first frame shown.
TEST(Seek, MusicStartsAtTheSeekTimeToTheSample) {
    for (int32_t start_ms : {0, 150000, 72500}) {
        DemoRunOptions options;
        options.fps_num = FPS;
        if (start_ms > 0) options.seek_ms = {start_ms};
        options.stop_after = [start_ms](const FrameRecord& r) { return r.end_test_ms >= start_ms; };
        DemoRun run = run_offscreen_demo(options);
        ASSERT_EQ(run.status, 0);
        OffscreenPlay play = offscreen_last_play();
        ASSERT_GT(play.rate, 0) << start_ms;
        EXPECT_EQ(play.start_frame, int64_t{start_ms} * play.rate / 1000) << start_ms;
    }
}

// A start after the start of the last frame plays that frame, with its music,
// instead of nothing.
TEST(Seek, AStartAfterTheLastFrameBeginsShowsTheLastFrame) {
    DemoRunOptions options;
    options.seek_ms = {158990};
    options.clamp_to_last_frame = true;
    options.keep = [](int64_t, const FrameRecord&) { return true; };
    DemoRun run = run_offscreen_demo(options);
    ASSERT_EQ(run.status, 0);
    int64_t last = static_cast<int64_t>(run.records.size()) - 1;
    ASSERT_EQ(run.frames.size(), 1u);
    EXPECT_EQ(run.frames.begin()->first, last);
    EXPECT_EQ(offscreen_frame_ms(last, 60, 1), 158983);
    OffscreenPlay play = offscreen_last_play();
    ASSERT_GT(play.rate, 0) << "the music never started";
    EXPECT_EQ(play.start_frame, int64_t{158983} * play.rate / 1000);
}

// A seek draws the frames whose copies the target still shows, not every frame
// that copied into the texture since the scene began: nine seconds into scene
// 26 that is the target, the frame before it, and the last frame of the second
// whose larger mosaic wrote the cells the target's mosaic only partly covers,
// with the frame before that one.
TEST(Seek, DeepInAFeedbackChainOnlyTheFramesStillShownAreDrawn) {
    DemoRunOptions options;
    options.seek_ms = {110000};
    options.stop_after = [](const FrameRecord& r) { return r.end_test_ms >= 110000; };
    DemoRun run = run_offscreen_demo(options);
    ASSERT_EQ(run.status, 0);
    EXPECT_LE(seek_frames_drawn(), 6);
    EXPECT_GE(seek_frames_drawn(), 1);
}
