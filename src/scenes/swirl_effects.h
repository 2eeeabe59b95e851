// What the petal scenes (17-20) share besides the petals: the effect steps of
// their constant chains, the flare settings and the corner logo.
#pragma once

#include "effects/effects.h"

using EffectStep = void (*)();

inline constexpr EffectStep glow = [] { glow_blur(); };
inline constexpr EffectStep soft_zoom = [] { zoom_blur(0.07f, 0.07f, 0.1f, 0.08f, 0); };
inline constexpr EffectStep mirror = [] { quad_mirror(0, 1.0f); };

#include "runtime/runtime.h"
#include "scenes/demo_state.h"

// The flare settings (in force while the effects run) and one step of the flare
// phase, whether or not a flare is drawn this scene.
inline void advance_flare_settings(DemoState& state) {
    set_blend(LIGHT);
    set_alpha(0.5);
    set_scale(0.8, 0.8);
    state.flare_phase = static_cast<float>(state.flare_phase + 0.5);
}

// The small logo at the top left, drawn last over the effects.
inline void draw_corner_logo(const DemoState& state) {
    set_blend(MASK);
    set_rotation(0);
    set_alpha(0.7);
    set_scale(1, 1);
    draw_image(state.pictures.pic09, 100, 40, 0);
}
