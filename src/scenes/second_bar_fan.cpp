// Scenes 23 and 24, the second bar fan under its effects, and scene 25, the
// still picture under a slowly turning zoom.
#include "scenes/second_bar_fan.h"

#include <array>

#include "effects/effects.h"
#include "runtime/runtime.h"
#include "scenes/scenes.h"

namespace {

void mosaic() {
    pixelate(30, 1, 1, 1, 0.2f, 0.1f);
}
void mirror() {
    quad_mirror(0, 1);
}

// The effect between the zoom and the glows, per scene.
struct SecondFanScene {
    int scene;
    void (*middle_effect)();
};

constexpr std::array<SecondFanScene, 2> SECOND_FAN_SCENES{{
    {23, mosaic},
    {24, mirror},
}};

void draw_second_fan(DemoState& state) {
    for (const Bar& bar : second_fan_bars(state)) {
        set_rotation(bar.rotation);
        draw_rect(bar.x + 320, bar.y + 240, SECOND_FAN_BAR_WIDTH, 500);
    }
}

}  // namespace

void before_scene_23(DemoState&) {
    // Faint white bars for both fan scenes; their frames leave this alone.
    set_blend(ALPHA);
    set_alpha(0.2);
    set_color(255, 255, 255);
}

void second_bar_fan_frame(DemoState& state, int scene, int32_t) {
    draw_second_fan(state);
    auto turn = static_cast<float>(180 * sin_deg(3 * static_cast<double>(state.pillar_phase)));
    zoom_blur(0.33f, 0.2f, 0.1f, 0.3f, turn);
    for (const SecondFanScene& entry : SECOND_FAN_SCENES)
        if (entry.scene == scene) entry.middle_effect();
    glow_blur();
    glow_blur();
    glow_blur();
}

void before_scene_25(DemoState&) {
    set_blend(SOLID);
}

void still_frame(DemoState& state, int, int32_t t) {
    auto clock = static_cast<float>(t);
    set_rotation(0);
    draw_image(state.pictures.pic11, 320, 240, 0);
    glow_blur();
    zoom_blur(0.08f, 0.07f, 0.07f, 0.04f, clock / 500.0f);
}
