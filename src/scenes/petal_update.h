// The ten swirling petals shared by the image swirl and flare ring scenes: each
// petal swings in rotation and swells in scale, the ten slightly out of step.
#pragma once

#include "scenes/demo_state.h"

// What one petal is drawn with after its update.
struct PetalPose {
    float rotation;  // degrees, 0..360
    float scale;     // 0.5..3.5, both axes
};

// Advances petal k's clocks and recomputes its rotation and scale. k is a whole
// number from 1 to 10 held in single precision; its table index is trunc(k).
PetalPose advance_petal(DemoState& state, float k);

// Advances and draws petals 1 to 10 in order, each at the screen centre with
// alpha 0.2. The tenth petal's rotation and scale stay in force afterwards.
void update_petals(DemoState& state);
