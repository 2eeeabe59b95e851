/*
 * Draws each frame in a fixed order: slide step, sparks, effects, overlay. A table entry per scene
 * picks the effect strengths, the picture and the functions that move and place it. The slide
 * positions, their latches and burst_frame live in DemoState and outlast a scene, so
 * before_scene_9 and before_scene_11 must run ahead of the slides that start from the values they
 * set.
 */
#include "scenes/particle_burst.h"

#include <array>

#include "effects/effects.h"
#include "runtime/runtime.h"
#include "scenes/scenes.h"

namespace {

constexpr int32_t CENTRE_X = 320, CENTRE_Y = 240;
constexpr int32_t SLIDE_X_START = -80, SLIDE_X_STEP = 5, SLIDE_X_LAST = 319;
constexpr int32_t SLIDE_Y_START = 300, SLIDE_Y_STEP = 1, SLIDE_Y_LAST = 241;
constexpr int32_t START_ANGLES = 360, START_RADII = 600;

void slide_right(DemoState& state) {
    state.slide_x += SLIDE_X_STEP;
}
void slide_up(DemoState& state) {
    state.slide_y -= SLIDE_Y_STEP;
}

// Once past its stop the overlay stays centred, even if the slide moves on.
OverlayPlace from_the_left(DemoState& state) {
    // From -80 in steps of 5, the 79th step gives 315 and is still drawn there; the 80th gives 320
    // and sets the latch.
    if (state.slide_x > SLIDE_X_LAST) state.slide_x_latched = true;
    return {state.slide_x_latched ? CENTRE_X : state.slide_x, CENTRE_Y};
}

OverlayPlace from_below(DemoState& state) {
    // From 300 downwards, 241 is not yet below the limit, so the latch is set on the 60th step, at
    // 240.
    if (state.slide_y < SLIDE_Y_LAST) state.slide_y_latched = true;
    return {CENTRE_X, state.slide_y_latched ? CENTRE_Y : state.slide_y};
}

OverlayPlace centred(DemoState&) {
    return {CENTRE_X, CENTRE_Y};
}

constexpr std::array<BurstScene, 4> BURST_SCENES{{
    {3, 1, 0.9f, 0.7f, 0.2f, 0.01f, &Pictures::pic04, slide_right, nullptr, from_the_left},
    {5, 1, 0.1f, 0.4f, 0.9f, 0.01f, &Pictures::pic04, nullptr, nullptr, centred},
    {2, 1, 0.9f, 0.2f, 0.2f, 0.01f, &Pictures::pic05, nullptr, slide_up, from_below},
    {0, 2, 0.6f, 0.6f, 0.2f, 0.02f, &Pictures::pic05, nullptr, nullptr, centred},
}};

void apply_effects(const BurstScene& params, int32_t burst_frame) {
    // Integer division holds z for two frames: burst_frame 180 and 181 both give the sine of 90
    // degrees, 1.
    float z = static_cast<float>(sin_deg(burst_frame / 2));
    if (params.tiles > 0) tile_repeat(params.tiles);
    for (int i = 0; i < params.glows; ++i) glow_blur();
    zoom_blur(params.zoom_r, params.zoom_g, params.zoom_b, params.zoom_step, z);
}

}  // namespace

const BurstScene& burst_scene(int scene) {
    // Scene 9 is entry 0; at() throws std::out_of_range for a scene outside 9 to 12.
    return BURST_SCENES.at(scene - 9);
}

ParticleTables burst_tables(DemoState& state) {
    return {state.burst_angle.data(), state.burst_radius.data(), state.burst_speed.data(),
            state.burst_spin.data(),  state.burst_x.data(),      state.burst_y.data()};
}

void advance_overlay_slide(DemoState& state, int scene) {
    if (SlideAdvance advance = burst_scene(scene).slide_before_particles) advance(state);
}

OverlayPlace place_overlay(DemoState& state, int scene) {
    const BurstScene& params = burst_scene(scene);
    // Stepping before the place is read means a slide just set to 300 first shows at 299.
    if (params.slide_before_overlay) params.slide_before_overlay(state);
    return params.place_overlay(state);
}

void particle_burst_frame(DemoState& state, int scene, int32_t) {
    const BurstScene& params = burst_scene(scene);
    advance_overlay_slide(state, scene);
    set_blend(ALPHA);
    set_alpha(0.1);
    state.burst_frame += 1;

    // One rotation and scale for every spark of the frame.
    set_rotation(2 * state.burst_frame);
    set_scale(0.5, 0.5);
    const Image* spark = state.pictures.pic03;
    step_particles(burst_tables(state), BURST_COUNT, state.sway_phase, [&](int i) {
        draw_image(spark, state.burst_x[i] + CENTRE_X, state.burst_y[i] + CENTRE_Y, 0);
    });

    apply_effects(params, state.burst_frame);

    // The sparks' rotation and half scale must not carry over to the overlay, which is drawn
    // upright at full size.
    set_rotation(0);
    set_scale(1, 1);
    set_blend(MASK);
    set_alpha(1);
    OverlayPlace place = place_overlay(state, scene);
    draw_image(state.pictures.*params.overlay, place.x, place.y, 0);
}

void before_scene_9(DemoState& state) {
    for (int i = 1; i <= BURST_COUNT; ++i) {
        state.burst_angle[i] = static_cast<int32_t>(rnd(START_ANGLES));
        rnd(START_ANGLES);  // drawn but unused; later draws depend on it
        state.burst_radius[i] = static_cast<int32_t>(rnd(START_RADII));
    }
    state.slide_x = SLIDE_X_START;
}

void before_scene_11(DemoState& state) {
    state.slide_y = SLIDE_Y_START;
}
