/*
 * Defines the run's state; snapshots copy or replace its carried part whole.
 */
#include "runtime/run/run_state.h"

#include "runtime/run_snapshot.h"

RUN_LOCAL RunState run;

RuntimeSnapshot runtime_snapshot() {
    return run.carried;
}

void runtime_restore(const RuntimeSnapshot& snapshot) {
    run.carried = snapshot;
}
