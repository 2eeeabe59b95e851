// Scenes 1-8: one picture at the screen centre, swinging and pulsing with the
// scene clock, then glowed, zoom-blurred and (in most scenes) tiled.
#pragma once

#include <cstdint>

#include "scenes/demo_state.h"

struct TurningScene {
    const Image* Pictures::*picture;
    int32_t clock_divisor;      // slows the swing; 4 turns a quarter faster than 5
    bool sets_blend_and_alpha;  // scenes 5-8 draw with what scenes 1-4 left
    float zoom_r, zoom_g, zoom_b;
    int32_t tiles;       // grid side for tile_repeat, 0 for none
    bool green_overlay;  // soft low-resolution green copy on top
};

const TurningScene& turning_scene(int scene);

// Everything a frame derives from the clock; nothing carries over between frames.
struct TurningPose {
    float pillar_phase;  // t div the scene's divisor
    float swing;         // degrees either side of upside down
    float size;          // 0.25 .. 1.75
    float rotation;      // 180 + swing
};

TurningPose turning_pose(int32_t t, int32_t clock_divisor);
