// The timeline under the virtual clock: where every scene ends, one frame at
// least per scene, Escape at any moment, and a clock that wraps.
#include "app/timeline.h"

#include <gtest/gtest.h>

#include <array>

#include "backends/offscreen/offscreen.h"
#include "demo_run.h"

namespace {

// Scene n ends after its first frame whose end-test reading has S >= END_SECONDS[n - 1].
constexpr std::array<int, 29> END_SECONDS = {1,  3,  6,  8,   8,   11,  12,  15,  18, 21,
                                             24, 29, 32, 35,  39,  42,  50,  57,  63, 71,
                                             78, 86, 93, 100, 101, 115, 123, 129, 159};

void expect_cuts_at_end_seconds(const DemoRun& run) {
    ASSERT_EQ(run.status, 0);
    ASSERT_FALSE(run.records.empty());
    int expected_scene = 1;
    for (size_t i = 0; i < run.records.size(); ++i) {
        const FrameRecord& r = run.records[i];
        ASSERT_EQ(r.scene, expected_scene) << "frame " << i;
        bool reached = r.end_test_ms / 1000 >= END_SECONDS[r.scene - 1];
        ASSERT_EQ(r.last, reached)
            << "frame " << i << " of scene " << r.scene << " at " << r.end_test_ms << " ms";
        if (r.last) ++expected_scene;
    }
    EXPECT_EQ(expected_scene, CLOSING_LOOP + 1) << "the run stopped before the closing loop ended";
}

int frames_of_scene(const DemoRun& run, int scene) {
    int n = 0;
    for (const FrameRecord& r : run.records) n += r.scene == scene;
    return n;
}

}  // namespace

TEST(EndTest, SingleSecondsConstantsGiveTheTableOfCuts) {
    auto scenes = timeline();
    ASSERT_EQ(scenes.size(), END_SECONDS.size());
    for (size_t i = 0; i < scenes.size(); ++i) {
        EXPECT_EQ(scenes[i].number, static_cast<int>(i) + 1);
        EXPECT_EQ(end_second(scenes[i].end_b), END_SECONDS[i]) << "scene " << i + 1;
    }
    // Rounding S / 100 to single precision would move these cuts a second later.
    EXPECT_FALSE(scene_ends(2999, 0.03f));
    EXPECT_TRUE(scene_ends(3000, 0.03f));
    EXPECT_FALSE(scene_ends(5999, 0.05f));
}

struct RateCase {
    int64_t num, den;
};

class TimelineAtRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(TimelineAtRate, EveryCutFallsOnItsSecondAndScene5DrawsOneFrame) {
    DemoRunOptions options;
    options.fps_num = GetParam().num;
    options.fps_den = GetParam().den;
    // The cuts do not depend on pixels: the fast rates run without drawing.
    if (GetParam().num / GetParam().den >= 7) options.seek_ms = {PAST_THE_END_MS};
    DemoRun run = run_offscreen_demo(options);
    expect_cuts_at_end_seconds(run);
    EXPECT_EQ(frames_of_scene(run, 5), 1);
    for (int scene = 1; scene <= CLOSING_LOOP; ++scene)
        EXPECT_GE(frames_of_scene(run, scene), 1) << scene;
    EXPECT_GE(run.records.back().end_test_ms, 159000);
    EXPECT_EQ(last_frame_drawn(GetParam().num, GetParam().den),
              static_cast<int64_t>(run.records.size()) - 1);
}

// 60, 7 and 1 frames per second, and one frame every 3 s, where many scenes are
// entered after their end second and still draw exactly one frame.
INSTANTIATE_TEST_SUITE_P(Rates, TimelineAtRate,
                         ::testing::Values(RateCase{60, 1}, RateCase{7, 1}, RateCase{1, 1},
                                           RateCase{1, 3}),
                         [](const auto& info) {
                             return std::to_string(info.param.num) + "_per_" +
                                    std::to_string(info.param.den) + "s";
                         });

TEST(Escape, PressedWhileLoadingEndsBeforeAnythingIsDrawn) {
    DemoRunOptions options;
    options.keys = {{0, KEY_ESCAPE}};
    DemoRun run = run_offscreen_demo(options);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.records.empty());
    EXPECT_EQ(offscreen_frame_index(), 0) << "a frame was presented";
}

TEST(Escape, EndsTheRunAtTheNextFrame) {
    DemoRunOptions options;
    options.fps_num = 10;
    options.keys = {{37, KEY_ESCAPE}};
    DemoRun run = run_offscreen_demo(options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.records.size(), 37u);
}

TEST(Clock, AWrapOfTheMillisecondCounterChangesNothing) {
    DemoRunOptions plain;
    plain.fps_num = 2;
    plain.seek_ms = {PAST_THE_END_MS};
    DemoRunOptions wrapping = plain;
    wrapping.clock_origin_ms = 0xFFFFFFFFu - 20000;  // wraps during scene 12
    DemoRun a = run_offscreen_demo(plain);
    DemoRun b = run_offscreen_demo(wrapping);
    ASSERT_EQ(a.records.size(), b.records.size());
    for (size_t i = 0; i < a.records.size(); ++i) {
        EXPECT_EQ(a.records[i].scene, b.records[i].scene);
        EXPECT_EQ(a.records[i].end_test_ms, b.records[i].end_test_ms);
        EXPECT_EQ(a.records[i].last, b.records[i].last);
    }
}
