// The per-particle rule shared by the 230-particle burst and the 6000-particle
// field: spin and speed grow each frame, the radius grows by speed div 8, a
// particle past radius 600 restarts near the centre, and the whole set sways.
#pragma once

#include <cstdint>

struct ParticleTables {
    int32_t* angle;
    int32_t* radius;
    int32_t* speed;
    int32_t* spin;
    int32_t* x;  // offset from the screen centre, recomputed each step
    int32_t* y;
};

constexpr int32_t RESPAWN_RADIUS = 600;

void particle_step(const ParticleTables& tables, int i, float& sway_phase);

// Steps particles 1..count in order, drawing each before the next is stepped.
template <typename DrawParticle>
void step_particles(const ParticleTables& tables, int count, float& sway_phase, DrawParticle draw) {
    for (int i = 1; i <= count; ++i) {
        particle_step(tables, i, sway_phase);
        draw(i);
    }
}
