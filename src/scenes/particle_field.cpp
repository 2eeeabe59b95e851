// Scenes 21, 22, 26 and 27: the 6000-particle field, each scene with its own
// middle part of effects, pictures and, in 21 and 22, the sine ribbon.
#include <algorithm>
#include <array>

#include "effects/effects.h"
#include "runtime/runtime.h"
#include "scenes/field_seeding.h"
#include "scenes/scenes.h"
#include "scenes/sine_ribbon.h"

namespace {

void draw_sine_ribbon(DemoState& state, int32_t t) {
    set_blend(LIGHT);
    set_alpha(0.7);
    set_color(55, 155, 250);
    for (int i = 1; i <= RIBBON_SQUARES; ++i) {
        state.ribbon_phase = advance_ribbon_phase(state.ribbon_phase);
        draw_rect(ribbon_square_x(i), ribbon_square_y(state.ribbon_phase, i, t), 10, 10);
    }
    // Everything after the ribbon, up to the next set_color, takes this tint.
    set_color(150, 100, 100);
    glow_blur();
    float z = ribbon_zoom(state.ribbon_phase);
    zoom_blur(0.3f, 0.2f, 0.1f, z, z);
}

void glow_three_times() {
    glow_blur();
    glow_blur();
    glow_blur();
}

// The overlay pictures are drawn opaque over the effects, upright.
void prepare_overlay() {
    set_rotation(0);
    set_alpha(1);
    set_blend(MASK);
}

void mirrored_ribbon(DemoState& state, int32_t t, int32_t) {
    quad_mirror(0, 1);
    glow_three_times();
    draw_sine_ribbon(state, t);
}

void mosaic_mirrored_ribbon_with_jitter(DemoState& state, int32_t t, int32_t) {
    pixelate(60, 1, 1, 0.1f, 1, 0.2f);
    quad_mirror(0, 1);
    glow_three_times();
    prepare_overlay();
    // The vertical jitter comes first from the generator.
    double jitter_y = rnd(4);
    double jitter_x = rnd(4);
    draw_image(state.pictures.pic10, 320 + jitter_x, 240 + jitter_y, 0);
    draw_sine_ribbon(state, t);
}

void double_mosaic_under_pic12(DemoState& state, int32_t, int32_t seconds) {
    glow_blur();
    pixelate(20, 0, 1, 0.6f, 0.6f, 0.6f);
    auto size = static_cast<float>(45 + 20 * sin_deg(seconds));
    pixelate(size, 1, 0, 0.9f, 0.7f, 0.5f);
    // The ribbon is not drawn here, so its phase and this zoom stay fixed.
    float z = ribbon_zoom(state.ribbon_phase);
    zoom_blur(0.4f, 0.2f, 0.2f, 0.01f, z);
    prepare_overlay();
    draw_image(state.pictures.pic12, 320, 240, 0);
}

void soft_mosaic_strip_under_pic13(DemoState& state, int32_t, int32_t seconds) {
    pixelate(75, 0, 0, 0.9f, 0.7f, 0.5f);
    auto z = static_cast<float>(sin_deg(seconds / 6) / 20);
    zoom_blur(0.4f, 0.2f, 0.2f, 0.1f, z);
    glow_blur();
    // Shows the frame as the glow captured it, not a new capture.
    thumb_strip(0, 0, 0.5f, 0.6f);
    prepare_overlay();
    draw_image(state.pictures.pic13, 320, 240, 0);
}

using MiddlePart = void (*)(DemoState& state, int32_t t, int32_t seconds);

struct FieldScene {
    int scene;
    MiddlePart middle;
};

constexpr std::array<FieldScene, 4> FIELD_SCENES{{
    {21, mirrored_ribbon},
    {22, mosaic_mirrored_ribbon_with_jitter},
    {26, double_mosaic_under_pic12},
    {27, soft_mosaic_strip_under_pic13},
}};

MiddlePart middle_part_of(int scene) {
    auto found = std::find_if(FIELD_SCENES.begin(), FIELD_SCENES.end(),
                              [scene](const FieldScene& s) { return s.scene == scene; });
    return found == FIELD_SCENES.end() ? nullptr : found->middle;
}

void seed_field(DemoState& state) {
    seed_field_tables(state);
    set_color(200, 200, 150);
}

}  // namespace

void particle_field_frame(DemoState& state, int scene, int32_t) {
    set_blend(LIGHT);
    set_alpha(0.09);
    // These scenes read the clock for their drawing after setting the blend.
    int32_t t = state.clock();
    int32_t seconds = t / 1000;
    step_particles(field_tables(state), FIELD_COUNT, state.sway_phase, [&state, seconds](int i) {
        set_rotation(seconds);
        int32_t side = field_square_side(state.field_speed[i]);
        draw_rect(state.field_x[i] + 320, state.field_y[i] + 240, side, side);
    });
    if (MiddlePart middle = middle_part_of(scene)) middle(state, t, seconds);
}

void before_scene_21(DemoState& state) {
    seed_field(state);
}
// Same seeding again: the particles keep the speeds and spins scene 22 left.
void before_scene_26(DemoState& state) {
    seed_field(state);
}
void before_scene_27(DemoState&) {
    set_color(200, 200, 200);
}
