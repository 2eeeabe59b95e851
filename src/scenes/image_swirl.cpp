#include <array>
#include <span>

#include "effects/effects.h"
#include "platform/platform.h"
#include "scenes/petal_update.h"
#include "scenes/scenes.h"
#include "scenes/swirl_effects.h"

namespace {

constexpr EffectStep soft_pixelate = [] { pixelate(28, 0, 1, 0.3f, 0.3f, 0.3f); };

constexpr EffectStep SCENE_17_EFFECTS[] = {glow, soft_zoom, soft_pixelate};
constexpr EffectStep SCENE_18_EFFECTS[] = {glow, soft_zoom, soft_pixelate, mirror};

constexpr int FIRST_SCENE = 17;
constexpr std::array<std::span<const EffectStep>, 2> EFFECTS_BY_SCENE{SCENE_17_EFFECTS,
                                                                      SCENE_18_EFFECTS};

}  // namespace

void image_swirl_frame(DemoState& state, int scene, int32_t) {
    set_blend(ALPHA);
    update_petals(state);
    // The flare settings and phase run on here without a flare being drawn, so
    // the ring of the next scenes starts where this phase has got to.
    set_blend(LIGHT);
    set_alpha(0.5);
    set_scale(0.8, 0.8);
    state.flare_phase = static_cast<float>(state.flare_phase + 0.5);
    for (EffectStep effect : EFFECTS_BY_SCENE[scene - FIRST_SCENE]) effect();
    set_blend(MASK);
    set_rotation(0);
    set_alpha(0.7);
    set_scale(1, 1);
    draw_image(state.pictures.pic09, 100, 40, 0);
}
