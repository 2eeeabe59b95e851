#include <array>
#include <span>

#include "effects/effects.h"
#include "runtime/runtime.h"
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
    advance_flare_settings(state);
    for (EffectStep effect : EFFECTS_BY_SCENE[scene - FIRST_SCENE]) effect();
    draw_corner_logo(state);
}
