#include "scenes/rising_sprites.h"

#include "runtime/runtime.h"

namespace {

void respawn_sprite(DemoState& state, int j) {
    state.sprite_height[j] = SPRITE_START_HEIGHT;
    state.sprite_base_x[j] = static_cast<float>(rnd(640));
    rnd(10);  // not kept, but it moves the generator on
    state.sprite_speed[j] = static_cast<float>(1 + rnd(4));
}

}  // namespace

SpritePlacement step_sprite(DemoState& state, int j) {
    float& height = state.sprite_height[j];
    height = height - state.sprite_speed[j];
    if (height < SPRITE_RESPAWN_BELOW) respawn_sprite(state, j);
    // Higher up means smaller and further right of the base.
    float x = state.sprite_base_x[j] + height / 5.0f;
    return {x, height, static_cast<double>(height) / 200, sprite_rotation(state.late_frame)};
}

std::array<SpritePlacement, SPRITE_COUNT> step_rising_sprites(DemoState& state) {
    ++state.late_frame;
    std::array<SpritePlacement, SPRITE_COUNT> placements{};
    // The counter is a single-precision real, as the sprite tables are.
    for (float counter = 0; counter <= SPRITE_COUNT - 1; counter += 1) {
        auto j = static_cast<int>(counter);
        placements[j] = step_sprite(state, j);
    }
    return placements;
}
