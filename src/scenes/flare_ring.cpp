/*
 * Draws the petals, then the flare ring, then the scene's chain of effects, and the corner logo
 * last. The settings are advanced before the layout reads flare_phase, so the ring uses this
 * frame's phase.
 */
#include "scenes/flare_ring.h"

#include <array>
#include <span>

#include "effects/effects.h"
#include "runtime/runtime.h"
#include "scenes/petal_update.h"
#include "scenes/scenes.h"
#include "scenes/swirl_effects.h"

namespace {

constexpr EffectStep soft_pixelate = [] { pixelate(18, 0, 1, 0.3f, 0.3f, 0.3f); };
constexpr EffectStep blocky_pixelate = [] { pixelate(28, 1, 1, 0.3f, 0.3f, 0.3f); };

constexpr EffectStep SCENE_19_EFFECTS[] = {glow, soft_zoom, soft_pixelate};
constexpr EffectStep SCENE_20_EFFECTS[] = {mirror, glow, soft_zoom, blocky_pixelate};

constexpr int FIRST_SCENE = 19;
// Indexed by scene - FIRST_SCENE without a range check, so only scenes 19 (entry 0) and 20 (entry
// 1) may be passed.
constexpr std::array<std::span<const EffectStep>, 2> EFFECTS_BY_SCENE{SCENE_19_EFFECTS,
                                                                      SCENE_20_EFFECTS};

}  // namespace

std::array<FlareOffset, FLARE_COUNT> flare_ring_layout(float phase) {
    std::array<FlareOffset, FLARE_COUNT> flares{};
    const double p = phase;
    for (int n = 0; n < FLARE_COUNT; ++n) {
        const int j = 1 + 6 * n;
        // Products left to right in double, then truncated toward zero.
        flares[n].x = static_cast<int32_t>(300 * sin_deg(j + p) * sin_deg(p) * sin_deg(p));
        // At phase 90 both squared factors are 1, so flare 0, at 91 degrees, gets 300 cos 91 =
        // -5.2, stored as -5.
        flares[n].y = static_cast<int32_t>(300 * cos_deg(j + p) * sin_deg(p) * sin_deg(p));
    }
    return flares;
}

void flare_ring_frame(DemoState& state, int scene, int32_t) {
    set_blend(ALPHA);
    update_petals(state);
    // The rotation is left as the tenth petal set it: the flares turn with it.
    advance_flare_settings(state);
    for (const FlareOffset& flare : flare_ring_layout(state.flare_phase))
        draw_image(state.pictures.flare, flare.x + 320, flare.y + 240, 0);
    for (EffectStep effect : EFFECTS_BY_SCENE[scene - FIRST_SCENE]) effect();
    draw_corner_logo(state);
}
