// Scenes 13 to 20: the bar fan, the petal swirl and the flare ring.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/demo_state.h"
#include "scenes/bar_fan.h"
#include "scenes/flare_ring.h"
#include "scenes/petal_update.h"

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

}  // namespace
