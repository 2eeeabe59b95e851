// Start-up: the first 200 random draws land in the sprite tables in their order,
// the same in every run, also a run after another in the same process (the
// renderer's flash report runs the demo once per frame rate).
#include "app/demo.h"
#include "app/startup.h"

#include <gtest/gtest.h>

#include <memory>

#include "backends/offscreen/offscreen.h"
#include "demo_run.h"
#include "runtime/maths_state.h"
#include "runtime/runtime.h"

namespace {

std::unique_ptr<DemoState> start_fresh_run() {
    offscreen_configure({});
    rnd_reset();
    auto state = std::make_unique<DemoState>();
    EXPECT_EQ(start_up_for_test(*state), 0);
    end_graphics();
    return state;
}

}  // namespace

TEST(StartUp, FillsTheSpriteTablesFromTheFirstDrawsInOrder) {
    auto state = start_fresh_run();
    // The generator's first four values, worked out by hand; the third is the
    // discarded draw between base x and speed.
    EXPECT_EQ(state->sprite_height[0], static_cast<float>(480 * 0.4189887270692887));
    EXPECT_EQ(state->sprite_base_x[0], static_cast<float>(640 * 0.21256311710331344));
    EXPECT_EQ(state->sprite_speed[0], static_cast<float>(1 + 4 * 0.1493624812093064));
    for (int i = 0; i < SPRITE_COUNT; ++i) {
        EXPECT_GE(state->sprite_height[i], 0);
        EXPECT_LT(state->sprite_height[i], 480);
        EXPECT_GE(state->sprite_base_x[i], 0);
        EXPECT_LT(state->sprite_base_x[i], 640);
        EXPECT_GE(state->sprite_speed[i], 1);
        EXPECT_LT(state->sprite_speed[i], 5);
    }
}

TEST(StartUp, TwoRunsFillTheSpriteTablesIdentically) {
    auto first = start_fresh_run();
    auto second = start_fresh_run();
    EXPECT_EQ(first->sprite_height, second->sprite_height);
    EXPECT_EQ(first->sprite_base_x, second->sprite_base_x);
    EXPECT_EQ(first->sprite_speed, second->sprite_speed);
    EXPECT_EQ(first->start_ms, 0);  // the clock starts with the music, after loading
}

// Without a rewind between them: a run from the start begins from the
// generator's starting state, not from where the run before left it.
TEST(StartUp, EachRunInAProcessDrawsTheSameRandomNumbers) {
    auto position_after_first_frame = [](int64_t fps) {
        OffscreenConfig config;
        config.fps_num = fps;
        config.keys = {{1, KEY_ESCAPE}};
        offscreen_configure(config);
        uint32_t position = 0;
        EXPECT_EQ(run_demo([&](const FrameRecord&) { position = rnd_position(); }), 0);
        return position;
    };
    const uint32_t first = position_after_first_frame(60);
    EXPECT_EQ(position_after_first_frame(85), first);
    EXPECT_EQ(position_after_first_frame(60), first);
}
