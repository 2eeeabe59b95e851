// Scene bodies and the set-ups that run once before some scenes. A body draws
// one frame of its scene; `t` is the scene clock read at the top of the frame
// (used by the scenes whose end test reads the clock there).
#pragma once

#include <cstdint>

#include "scenes/demo_state.h"

using SceneBody = void (*)(DemoState& state, int scene, int32_t t);
using SceneSetup = void (*)(DemoState& state);

void turning_picture_frame(DemoState& state, int scene, int32_t t);  // scenes 1-8
void before_scene_5(DemoState& state);

void particle_burst_frame(DemoState& state, int scene, int32_t t);  // scenes 9-12
void before_scene_9(DemoState& state);
void before_scene_11(DemoState& state);

void bar_fan_frame(DemoState& state, int scene, int32_t t);  // scenes 13-16

void image_swirl_frame(DemoState& state, int scene, int32_t t);  // scenes 17-18
void flare_ring_frame(DemoState& state, int scene, int32_t t);   // scenes 19-20

void particle_field_frame(DemoState& state, int scene, int32_t t);  // scenes 21, 22, 26, 27
void before_scene_21(DemoState& state);
void before_scene_26(DemoState& state);
void before_scene_27(DemoState& state);

void second_bar_fan_frame(DemoState& state, int scene, int32_t t);  // scenes 23-24
void before_scene_23(DemoState& state);
void still_frame(DemoState& state, int scene, int32_t t);  // scene 25
void before_scene_25(DemoState& state);

void credits_frame(DemoState& state, int scene, int32_t t);  // scene 28
void before_scene_28(DemoState& state);
void closing_picture_frame(DemoState& state, int scene, int32_t t);  // the closing loop
