// What the runtime carries from frame to frame of a run and a checkpoint keeps:
// the drawing layer's settings, the random generator's place and the GL state
// the layer shadows. It is one part of the run's state (run/run_state.h),
// copied whole, so a field added to any of them is kept with the rest. A
// checkpoint keeps it beside the app's own state, so a run can be put back to
// that frame.
#pragma once

#include "runtime/draw/draw_state.h"
#include "runtime/draw/gl_shadow.h"
#include "runtime/maths_state.h"

struct RuntimeSnapshot {
    DrawSettings draw;
    MathsState maths;
    ShadowState shadow;
    bool operator==(const RuntimeSnapshot&) const = default;
};

RuntimeSnapshot runtime_snapshot();
// Puts it back; GL is told when drawing next goes live (see seek_control.h).
void runtime_restore(const RuntimeSnapshot& snapshot);
