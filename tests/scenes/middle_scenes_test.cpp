// Scenes 13 to 20: the bar fan, the petal swirl and the flare ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "backends/offscreen/offscreen.h"
#include "demo_run.h"
#include "offscreen_harness.h"
#include "runtime/runtime.h"
#include "scenes/bar_fan.h"
#include "scenes/demo_state.h"
#include "scenes/flare_ring.h"
#include "scenes/petal_update.h"
#include "scenes/scenes.h"

namespace {

// ---- Bar fan layout -------------------------------------------------------

struct BarCase {
    int index;  // position in drawing order
    float phase;
    int32_t x, y, rotation;
};

// The first frame of scene 13: phase starts at 0, frame counter 1. The offsets
// come from 30 sin(a + P) and 30 cos(a P), worked out by hand; several land just
// short of a whole number or below zero, where rounding or flooring would differ.
TEST(BarFanLayout, FirstFrameOfScene13) {
    const BarCase cases[] = {
        {0, -0.005f, 0, 29, 2},      // a = 1: y is 29.99999..., not 30
        {36, -0.185f, 0, 25, 182},   // a = 181: x is -0.43, truncated to 0
        {37, -0.19f, -3, 24, 187},   // a = 186: x is -3.04
        {71, -0.36f, -2, -18, 357},  // a = 356: x -2.28, y -18.54
    };
    float phase = 0;
    auto bars = bar_fan_layout(phase, 1);
    ASSERT_EQ(bars.size(), 72u);
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_NEAR(bars[c.index].phase, c.phase, 1e-6);
        EXPECT_EQ(bars[c.index].x, c.x);
        EXPECT_EQ(bars[c.index].y, c.y);
        EXPECT_EQ(bars[c.index].rotation, c.rotation);
    }
    // The phase is stored in single precision after each of the 72 steps.
    float expected = 0;
    for (int i = 0; i < 72; ++i) expected = static_cast<float>(expected - 0.005);
    EXPECT_EQ(phase, expected);
    EXPECT_EQ(bars.back().phase, expected);
    EXPECT_EQ(bars[0].phase, -0.005f);
}

TEST(BarFanLayout, BarsRunFrom1To356AndTurnWithTheFrame) {
    float phase = -123.25f;
    auto bars = bar_fan_layout(phase, 500);
    for (int i = 0; i < BAR_COUNT; ++i) EXPECT_EQ(bars[i].rotation, 1 + 5 * i + 500);
    EXPECT_EQ(bars.back().rotation, 856);  // a = 356; no bar for 361
}

TEST(BarFanLayout, OffsetsStayWithin30AfterLongRuns) {
    // The phase is never wrapped: the cosine sees arguments of tens of thousands of degrees.
    float phase = 0;
    for (int32_t frame = 1; frame <= 3000; ++frame)
        for (const Bar& bar : bar_fan_layout(phase, frame)) {
            ASSERT_LE(std::abs(bar.x), 30);
            ASSERT_LE(std::abs(bar.y), 30);
        }
    EXPECT_LT(phase, -1000);
}

// ---- Petals ---------------------------------------------------------------

struct PetalCase {
    float k;
    float rotation, scale;
};

TEST(PetalUpdate, FirstFrameOfScene17) {
    // 180 + 180 sin(0.25 + 2.5k) and 2 + 1.5 sin(0.5 + 2.5k).
    const PetalCase cases[] = {
        {1.0f, 188.63606f, 2.0785038f},
        {10.0f, 256.78238f, 2.6457667f},
    };
    for (const PetalCase& c : cases) {
        SCOPED_TRACE(c.k);
        auto state = std::make_unique<DemoState>();
        PetalPose pose = advance_petal(*state, c.k);
        EXPECT_NEAR(pose.rotation, c.rotation, 1e-4);
        EXPECT_NEAR(pose.scale, c.scale, 1e-6);
        const int i = static_cast<int>(c.k);
        EXPECT_EQ(state->petal_turn[i], 5.0f);
        EXPECT_EQ(state->petal_pulse[i], 1.0f);
        EXPECT_EQ(state->petal_scale[i], pose.scale);
        EXPECT_EQ(180.0f + state->petal_rotation[i], pose.rotation);
    }
}

TEST(PetalUpdate, OnlyPetalKsEntriesChange) {
    auto state = std::make_unique<DemoState>();
    advance_petal(*state, 4.0f);
    for (int i = 0; i <= PETAL_COUNT; ++i) {
        if (i == 4) continue;
        EXPECT_EQ(state->petal_turn[i], 0.0f) << i;
        EXPECT_EQ(state->petal_pulse[i], 0.0f) << i;
    }
}

TEST(PetalUpdate, RotationAndScaleStayInRangeOverManyFrames) {
    auto state = std::make_unique<DemoState>();
    const int frames = 20000;
    float lowest_rotation = 360, highest_rotation = 0, lowest_scale = 4, highest_scale = 0;
    for (int n = 1; n <= frames; ++n)
        for (float k = 1; k <= PETAL_COUNT; k += 1) {
            PetalPose pose = advance_petal(*state, k);
            ASSERT_GE(pose.rotation, 0.0f);
            ASSERT_LE(pose.rotation, 360.0f);
            ASSERT_GE(pose.scale, 0.5f);
            ASSERT_LE(pose.scale, 3.5f);
            lowest_rotation = std::min(lowest_rotation, pose.rotation);
            highest_rotation = std::max(highest_rotation, pose.rotation);
            lowest_scale = std::min(lowest_scale, pose.scale);
            highest_scale = std::max(highest_scale, pose.scale);
        }
    // The clocks hold their whole values exactly, and the swings use the full ranges.
    for (int k = 1; k <= PETAL_COUNT; ++k) {
        EXPECT_EQ(state->petal_turn[k], 5.0f * frames);
        EXPECT_EQ(state->petal_pulse[k], static_cast<float>(frames));
    }
    EXPECT_LT(lowest_rotation, 1);
    EXPECT_GT(highest_rotation, 359);
    EXPECT_LT(lowest_scale, 0.51);
    EXPECT_GT(highest_scale, 3.49);
}

// ---- Flare ring -----------------------------------------------------------

TEST(FlareRingLayout, CollapsesToTheCentreEvery180Degrees) {
    for (float phase : {0.0f, 180.0f, 360.0f, 540.0f, 1800.0f, 3.0f}) {
        // At 3 degrees the radius is 0.82: negative offsets truncate to 0 too.
        SCOPED_TRACE(phase);
        for (const FlareOffset& flare : flare_ring_layout(phase)) {
            EXPECT_EQ(flare.x, 0);
            EXPECT_EQ(flare.y, 0);
        }
    }
}

struct FlareCase {
    float phase;
    int index;  // angle 1 + 6 index
    int32_t x, y;
};

TEST(FlareRingLayout, RadiusFollowsSineSquaredOfThePhase) {
    const FlareCase cases[] = {
        {90.0f, 0, 299, -5},                       // radius 300: 299.95 and -5.24
        {90.0f, 15, -5, -299},                     // angle 91 + 90
        {45.0f, 0, 107, 104},                      // radius 150
        {45.0f, 30, -107, -104}, {4.0f, 0, 0, 1},  // radius 1.45
        {4.0f, 45, -1, 0},
    };
    for (const FlareCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.phase << " / " << c.index);
        auto flares = flare_ring_layout(c.phase);
        EXPECT_EQ(flares[c.index].x, c.x);
        EXPECT_EQ(flares[c.index].y, c.y);
    }
}

TEST(FlareRingLayout, SixtyFlaresSixDegreesApart) {
    auto flares = flare_ring_layout(90.0f);
    ASSERT_EQ(flares.size(), 60u);
    for (size_t n = 0; n < flares.size(); ++n) {
        double angle = std::atan2(flares[n].x, flares[n].y) * 180 / M_PI;
        double expected = std::remainder(1 + 6.0 * n + 90, 360);
        EXPECT_NEAR(std::remainder(angle - expected, 360), 0, 1.5) << n;
        EXPECT_NEAR(std::hypot(flares[n].x, flares[n].y), 300, 1.5) << n;
    }
}

// ---- Frames drawn by the frame bodies ------------------------------------

// The frame bodies carry the petals and the flare phase across scenes 17 to 20:
// every frame advances each by one step, whichever scene draws it.
TEST(SwirlFrames, PetalsAndFlarePhaseRunOnAcrossScenes) {
    open_test_screen();
    auto state = std::make_unique<DemoState>();
    state->pictures.pic07 = load_image("data/pic07.png", 2);
    state->pictures.flare = load_image("data/flare.png", 1);
    state->pictures.pic09 = load_image("data/pic09.png", 1);
    ASSERT_TRUE(state->pictures.pic07 && state->pictures.flare && state->pictures.pic09);
    const struct {
        SceneBody body;
        int scene, frames;
    } runs[] = {{image_swirl_frame, 17, 7},
                {image_swirl_frame, 18, 5},
                {flare_ring_frame, 19, 4},
                {flare_ring_frame, 20, 3}};
    int drawn = 0;
    for (const auto& run : runs)
        for (int i = 0; i < run.frames; ++i) {
            run.body(*state, run.scene, 0);
            ++drawn;
            ASSERT_EQ(state->flare_phase, 0.5f * drawn) << run.scene;
            for (int k = 1; k <= PETAL_COUNT; ++k) {
                ASSERT_EQ(state->petal_turn[k], 5.0f * drawn) << run.scene;
                ASSERT_EQ(state->petal_pulse[k], static_cast<float>(drawn)) << run.scene;
            }
        }
}

// A run of the demo up to the end of scene 20 at a low frame rate, keeping the
// first frames of scenes 13 to 20 and every frame of scene 19.
class MiddleScenesRun : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        DemoRunOptions options;
        options.fps_num = 5;
        options.stop_after = [](const FrameRecord& record) {
            return record.scene == 20 && record.last;
        };
        // The records alone say which frames to keep; only those are then drawn,
        // each reached by a seek, which draws the very frame a full replay does
        // (seek_test).
        options.seek_ms = {PAST_THE_END_MS};
        DemoRun timeline = run_offscreen_demo(options);
        std::map<int, int64_t> first_frame;
        std::set<int64_t> frames;
        for (size_t i = 0; i < timeline.records.size(); ++i) {
            const int scene = timeline.records[i].scene;
            const int64_t frame = static_cast<int64_t>(i);
            if (scene < 13 || scene > 20) continue;
            int64_t first = first_frame.emplace(scene, frame).first->second;
            if (scene == 19 || frame - first < 3) frames.insert(frame);
        }
        options.seek_ms.clear();
        for (int64_t frame : frames)
            options.seek_ms.push_back(static_cast<int32_t>(offscreen_frame_ms(frame, 5, 1)));
        options.keep = [frames](int64_t frame, const FrameRecord&) { return frames.count(frame) > 0; };
        run_ = new DemoRun(run_offscreen_demo(options));
        std::filesystem::create_directories(OUT_DIR);
    }
    static void TearDownTestSuite() {
        delete run_;
        run_ = nullptr;
    }

    // The kept frames of one scene, in order.
    static std::vector<std::pair<int64_t, const Screenshot*>> frames_of(int scene) {
        std::vector<std::pair<int64_t, const Screenshot*>> frames;
        for (const auto& [index, shot] : run_->frames)
            if (run_->records[index].scene == scene) frames.emplace_back(index, &shot);
        return frames;
    }
    static int64_t first_frame_of(int scene) {
        for (size_t i = 0; i < run_->records.size(); ++i)
            if (run_->records[i].scene == scene) return static_cast<int64_t>(i);
        return -1;
    }
    static void save(const std::string& name, const Screenshot& shot) {
        write_png(OUT_DIR + "/" + name + ".png", shot);
    }

    static inline const std::string OUT_DIR = "/tmp/middle_scenes";
    static inline DemoRun* run_ = nullptr;
};

int brightness(const Rgb& c) {
    return c.r + c.g + c.b;
}

// Rows of the five thumbnails, each 79.2 pixels high and 96 apart, from the bottom one up.
constexpr int STRIP_LEFT = 512, STRIP_RIGHT = 617;
constexpr int THUMB_TOP = 395, THUMB_BOTTOM = 473, THUMB_PITCH = 96;

bool nearly_equal(const Rgb& a, const Rgb& b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

// Share of the pixels of columns [left, right] in the bottom thumbnail's rows that
// repeat in the four thumbnails above. The thumbnails sit at fractional pixel
// positions that differ by a rounding error, so filtered texels may differ by a level.
double repeated_share(const Screenshot& shot, int left, int right) {
    int same = 0, all = 0;
    for (int y = THUMB_TOP; y <= THUMB_BOTTOM; ++y)
        for (int x = left; x <= right; ++x)
            for (int n = 1; n < 5; ++n) {
                same += nearly_equal(shot.at(x, y), shot.at(x, y - n * THUMB_PITCH));
                ++all;
            }
    return static_cast<double>(same) / all;
}

TEST_F(MiddleScenesRun, BarFanScenesShowTheThumbnailColumn) {
    for (int scene = 13; scene <= 16; ++scene) {
        SCOPED_TRACE(scene);
        auto frames = frames_of(scene);
        ASSERT_FALSE(frames.empty());
        const Screenshot& shot = *frames.back().second;
        save("scene" + std::to_string(scene), shot);
        // Five identical thumbnails in columns 512 to 617, and not in the columns beside them.
        EXPECT_EQ(repeated_share(shot, STRIP_LEFT, STRIP_RIGHT), 1.0);
        EXPECT_LT(repeated_share(shot, STRIP_LEFT - 1, STRIP_LEFT - 1), 0.5);
        EXPECT_LT(repeated_share(shot, STRIP_RIGHT + 1, STRIP_RIGHT + 1), 0.5);
        // The thumbnails are not empty: the fan shows in them.
        int lit = 0;
        for (int y = THUMB_TOP; y <= THUMB_BOTTOM; ++y)
            for (int x = STRIP_LEFT; x <= STRIP_RIGHT; ++x) lit += brightness(shot.at(x, y)) > 30;
        EXPECT_GT(lit, 500);
    }
}

// Count of the pixels of rows [top, bottom] that differ from their left-right mirror.
int unmirrored_pixels(const Screenshot& shot, int top, int bottom) {
    int differ = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < 320; ++x) differ += !(shot.at(x, y) == shot.at(639 - x, y));
    return differ;
}

TEST_F(MiddleScenesRun, Scene18IsMirroredScene17IsNot) {
    auto scene17 = frames_of(17), scene18 = frames_of(18);
    ASSERT_FALSE(scene17.empty());
    ASSERT_FALSE(scene18.empty());
    save("scene17", *scene17.back().second);
    save("scene18", *scene18.back().second);
    // The picture at the top left is drawn after the mirror, so only the lower half is exact.
    EXPECT_EQ(unmirrored_pixels(*scene18.back().second, 240, 479), 0);
    EXPECT_GT(unmirrored_pixels(*scene17.back().second, 240, 479), 1000);
}

// Whether a point is away from the screen edges and from the picture at the top
// left, which is drawn over the frame; optionally only in the top-left quarter,
// the one the quad mirror keeps.
bool clear_of_edges_and_logo(int x, int y, bool top_left_only) {
    if (x < 5 || x >= 635 || y < 5 || y >= 475) return false;
    if (x < 200 && y < 75) return false;
    return !top_left_only || (x < 315 && y < 235);
}

// Mean brightness at the flares' centres minus the mean halfway between
// neighbouring flares on the ring.
double ring_contrast(const Screenshot& shot, float phase, bool top_left_only) {
    auto flares = flare_ring_layout(phase);
    const double radius = 300 * std::pow(sin_deg(phase), 2);
    double at_flares = 0, between = 0;
    int count = 0;
    for (int n = 0; n < FLARE_COUNT; ++n) {
        int x = flares[n].x + 320, y = flares[n].y + 240;
        double mid = 1 + 6 * n + 3 + phase;
        int mx = static_cast<int>(std::lround(320 + radius * sin_deg(mid)));
        int my = static_cast<int>(std::lround(240 + radius * cos_deg(mid)));
        if (!clear_of_edges_and_logo(x, y, top_left_only) ||
            !clear_of_edges_and_logo(mx, my, top_left_only))
            continue;
        at_flares += brightness(shot.at(x, y));
        between += brightness(shot.at(mx, my));
        ++count;
    }
    EXPECT_GT(count, 5);
    return count == 0 ? 0 : (at_flares - between) / count;
}

TEST_F(MiddleScenesRun, FlareRingShowsInScenes19And20) {
    const int64_t swirl_start = first_frame_of(17);
    ASSERT_GE(swirl_start, 0);
    // The phase is advanced once in every frame from scene 17 on, before the ring is drawn.
    auto phase_at = [&](int64_t frame) {
        return 0.5f * static_cast<float>(frame - swirl_start + 1);
    };
    auto scene19 = frames_of(19);
    ASSERT_GT(scene19.size(), 3u);
    auto widest = std::max_element(scene19.begin(), scene19.end(), [&](auto& a, auto& b) {
        return std::abs(sin_deg(phase_at(a.first))) < std::abs(sin_deg(phase_at(b.first)));
    });
    const float phase = phase_at(widest->first);
    ASSERT_GT(300 * std::pow(sin_deg(phase), 2), 100) << "the ring is too small at this frame rate";
    save("scene19", *widest->second);
    EXPECT_GT(ring_contrast(*widest->second, phase, false), 60);
    // The same spots in the last frame of scene 18, where no ring is drawn, show no such pattern.
    auto scene18 = frames_of(18);
    ASSERT_FALSE(scene18.empty());
    EXPECT_LT(std::abs(ring_contrast(*scene18.back().second, phase, false)), 20);

    // Scene 20 mirrors the quarters first: the ring shows as drawn in the top-left one.
    auto scene20 = frames_of(20);
    ASSERT_FALSE(scene20.empty());
    save("scene20", *scene20.back().second);
    EXPECT_GT(ring_contrast(*scene20.back().second, phase_at(scene20.back().first), true), 60);
}

}  // namespace
