#include <array>

#include "effects/effects.h"
#include "runtime/runtime.h"
#include "scenes/bar_fan.h"
#include "scenes/scenes.h"

namespace {

struct BarFanScene {
    int32_t bar_width;
    int32_t tiles;  // per row and column
    float zoom_r, zoom_g, zoom_b;
    double zoom_turn_rate;  // the zoom's turn follows sin(rate x bar_phase)
};

constexpr int FIRST_SCENE = 13;
constexpr std::array<BarFanScene, 4> SCENES{{
    {40, 3, 0.1f, 0.2f, 0.7f, 5},
    {70, 2, 0.3f, 0.2f, 0.1f, 5},
    {70, 3, 0.1f, 0.1f, 0.7f, -5},
    {70, 8, 0.6f, 0.2f, 0.3f, 5},
}};

// A receding zoom: each copy further away, so the trail shrinks into a tunnel.
constexpr float ZOOM_STEP = -0.2f;

}  // namespace

void bar_fan_frame(DemoState& state, int scene, int32_t) {
    const BarFanScene& s = SCENES[scene - FIRST_SCENE];
    set_blend(ALPHA);
    set_alpha(0.1);
    state.bar_frame += 1;
    draw_bar_fan(state.bar_phase, state.bar_frame, s.bar_width);

    const auto zoom_turn = static_cast<float>(20 * sin_deg(s.zoom_turn_rate * state.bar_phase));
    tile_repeat(s.tiles);
    zoom_blur(s.zoom_r, s.zoom_g, s.zoom_b, ZOOM_STEP, zoom_turn);
    glow_blur();
    // Reuses the capture glow_blur just made, so the strip shows the frame before the glow.
    thumb_strip(0, 0, 1.0f, 0.6f);

    set_rotation(0);
    set_blend(MASK);
    set_alpha(0.9);
    draw_image(state.pictures.pic06, 320, 240, 0);
}
