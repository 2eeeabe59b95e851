// The 6000-particle field's tables as the shared particle step sees them, and
// the seeding of their base angles and radii.
#pragma once

#include <cstdint>

#include "scenes/demo_state.h"
#include "scenes/particle_step.h"

ParticleTables field_tables(DemoState& state);

// Draws a new base angle and radius for every particle, three draws each (the
// middle one is thrown away). Speeds and spins are left as they are.
void seed_field_tables(DemoState& state);

// Side of a particle's square: faster particles are drawn bigger.
inline int32_t field_square_side(int32_t speed) {
    return speed / 3 + 1;
}
