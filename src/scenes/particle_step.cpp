/*
 * Advances one particle by a frame, then turns its polar state into a screen offset. The tables
 * and sway phase belong to the caller.
 */
#include "scenes/particle_step.h"

#include "runtime/runtime.h"

void particle_step(const ParticleTables& p, int i, float& sway_phase) {
    p.spin[i] += 1;
    p.speed[i] += 1;
    // Integer division: speeds 1 to 7 leave the radius unchanged, and 8 is the first to move it.
    p.radius[i] += p.speed[i] / 8;
    if (p.radius[i] > RESPAWN_RADIUS) {
        p.angle[i] = static_cast<int32_t>(rnd(360));
        p.radius[i] = static_cast<int32_t>(rnd(40));
        p.speed[i] = static_cast<int32_t>(rnd(40));
    }
    sway_phase = static_cast<float>(sway_phase + 0.0001);
    if (sway_phase > 360) sway_phase = 0;
    // The angle is left unreduced: it grows without bound with the spin.
    double theta = static_cast<double>(p.angle[i]) + p.spin[i];
    p.x[i] = static_cast<int32_t>(sin_deg(theta) * p.radius[i] + 100 * sin_deg(sway_phase));
    p.y[i] = static_cast<int32_t>(cos_deg(theta) * p.radius[i]);
}
