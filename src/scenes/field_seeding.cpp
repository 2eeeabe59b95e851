/*
 * Lends the field's arrays to the shared particle step and refills the base angles and radii from
 * the generator.
 */
#include "scenes/field_seeding.h"

#include "runtime/runtime.h"

ParticleTables field_tables(DemoState& state) {
    // These point into state's own arrays, so state must outlive them.
    return {state.field_angle.data(), state.field_radius.data(), state.field_speed.data(),
            state.field_spin.data(),  state.field_x.data(),      state.field_y.data()};
}

void seed_field_tables(DemoState& state) {
    for (int i = 1; i <= FIELD_COUNT; ++i) {
        state.field_angle[i] = static_cast<int32_t>(rnd(360));
        rnd(360);  // not kept, but it moves the generator on
        state.field_radius[i] = static_cast<int32_t>(rnd(600));
    }
}
