/*
 * Gathers the random position, drawing state and GL shadow into one value, and puts them back.
 */
#include "runtime/run_snapshot.h"

#include "runtime/maths_state.h"

RuntimeSnapshot runtime_snapshot() {
    return {rnd_position(), draw_state_save(), shadow_save()};
}

void runtime_restore(const RuntimeSnapshot& snapshot) {
    rnd_set_position(snapshot.rnd);
    draw_state_restore(snapshot.draw);
    shadow_restore(snapshot.shadow);
}
