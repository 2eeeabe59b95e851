/*
 * Draws one frame of a turning picture from a per-scene table row and a pose computed from the
 * clock. The frame looks up its row, sets the drawing state, draws the picture and then runs the
 * effects over it. Blend and alpha are set only where the row asks, so the later rows depend on
 * settings already in force.
 */
#include "scenes/turning_pictures.h"

#include <array>

#include "effects/effects.h"
#include "runtime/runtime.h"
#include "scenes/scenes.h"

namespace {

constexpr float ZOOM_STEP = 0.04f;

// Scenes 1-4 show pic01 over orange; 5-8 pic02 over black with the green copy.
// The tiling grows from 2 x 2 to 4 x 4 and shrinks back.
constexpr std::array<TurningScene, 8> TURNING_SCENES{{
    {&Pictures::pic01, 5, true, 0.04f, 0.04f, 0.2f, 0, false},
    {&Pictures::pic01, 5, true, 0.04f, 0.04f, 0.2f, 2, false},
    {&Pictures::pic01, 5, true, 0.04f, 0.04f, 0.2f, 3, false},
    {&Pictures::pic01, 5, true, 0.04f, 0.04f, 0.2f, 4, false},
    {&Pictures::pic02, 4, false, 0.07f, 0.07f, 0.3f, 4, true},
    {&Pictures::pic02, 4, false, 0.07f, 0.07f, 0.3f, 3, true},
    {&Pictures::pic02, 4, false, 0.07f, 0.07f, 0.3f, 2, true},
    {&Pictures::pic02, 4, false, 0.07f, 0.07f, 0.3f, 0, true},
}};

}  // namespace

const TurningScene& turning_scene(int scene) {
    // Scene numbers start at 1; at() throws for anything outside 1 to 8.
    return TURNING_SCENES.at(scene - 1);
}

TurningPose turning_pose(int32_t t, int32_t clock_divisor) {
    TurningPose pose{};
    // Integer division makes the phase move in whole steps: t = 1003 with divisor 5 gives 200, so
    // the swing is 180 * sin(10), about 31 degrees, and the rotation about 211.
    pose.pillar_phase = static_cast<float>(t / clock_divisor);
    pose.swing = static_cast<float>(180 * sin_deg(static_cast<double>(pose.pillar_phase) / 20));
    float q = static_cast<float>(t / 6);
    pose.size = static_cast<float>((2 + 1.5 * sin_deg(static_cast<double>(q) / 2)) / 2);
    pose.rotation = static_cast<float>(180.0 + pose.swing);
    return pose;
}

void turning_picture_frame(DemoState& state, int scene, int32_t t) {
    const TurningScene& params = turning_scene(scene);
    if (params.sets_blend_and_alpha) {
        set_blend(MASK);
        set_alpha(0.9);
    }
    TurningPose pose = turning_pose(t, params.clock_divisor);
    // Kept past scene 8: the second bar fan continues from it.
    state.pillar_phase = pose.pillar_phase;
    set_rotation(pose.rotation);
    set_scale(pose.size, pose.size);
    draw_image(state.pictures.*params.picture, 320, 240, 0);
    glow_blur();
    // The picture's size also serves as the zoom's last argument, so both pulse together.
    zoom_blur(params.zoom_r, params.zoom_g, params.zoom_b, ZOOM_STEP, pose.size);
    if (params.tiles > 0) tile_repeat(params.tiles);
    if (params.green_overlay) pixelate(60, 0, 1, 0.1f, 1, 0.2f);
}

void before_scene_5(DemoState&) {
    set_cls_color(0, 0, 0);
}
