// The fifty pictures that rise from the bottom edge in the credits scene,
// shrinking and drifting left as they climb.
#pragma once

#include <array>
#include <cstdint>

#include "scenes/demo_state.h"

constexpr float SPRITE_RESPAWN_BELOW = 5;
constexpr float SPRITE_START_HEIGHT = 480;

struct SpritePlacement {
    float x, y;
    double scale;      // same in both directions
    int32_t rotation;  // degrees
};

// The rotation every sprite of the frame shares; it follows the late-scene frame count.
inline int32_t sprite_rotation(int32_t late_frame) {
    return late_frame / 2;
}

// Moves sprite j (0..49) up by its speed, restarts it at the bottom edge once it
// is below the respawn height, and says where it is drawn this frame.
SpritePlacement step_sprite(DemoState& state, int j);

// One frame of the credits scene's sprites: counts the late-scene frame, then
// steps all fifty in order.
std::array<SpritePlacement, SPRITE_COUNT> step_rising_sprites(DemoState& state);
