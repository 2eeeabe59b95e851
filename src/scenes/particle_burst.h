// Scenes 9-12: 230 faint sparks bursting from the centre, tiled, glowed and
// zoom-blurred, with a title picture on top that slides in twice.
#pragma once

#include <cstdint>

#include "scenes/demo_state.h"
#include "scenes/particle_step.h"

struct OverlayPlace {
    int32_t x, y;
    bool operator==(const OverlayPlace&) const = default;
};

using SlideAdvance = void (*)(DemoState& state);
using OverlayPlacement = OverlayPlace (*)(DemoState& state);

struct BurstScene {
    int32_t tiles;  // grid side for tile_repeat, 0 for none
    int glows;      // glow_blur passes after the tiling
    float zoom_r, zoom_g, zoom_b, zoom_step;
    const Image* Pictures::*overlay;
    SlideAdvance slide_before_particles;  // or null
    SlideAdvance slide_before_overlay;    // or null
    OverlayPlacement place_overlay;
};

const BurstScene& burst_scene(int scene);

ParticleTables burst_tables(DemoState& state);

// The slide steps of one frame, in frame order: the first runs before the
// particles, the second after the effects and returns where the overlay goes.
void advance_overlay_slide(DemoState& state, int scene);
OverlayPlace place_overlay(DemoState& state, int scene);
