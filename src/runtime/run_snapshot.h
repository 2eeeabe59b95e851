// What the runtime carries from frame to frame of a run: the random
// generator's place and the drawing layer's settings. A checkpoint keeps it
// beside the app's own state, so a run can be put back to that frame.
#pragma once

#include <cstdint>

#include "runtime/draw/draw_state.h"
#include "runtime/draw/gl_shadow.h"

struct RuntimeSnapshot {
    uint32_t rnd = 0;
    DrawSettings draw;
    ShadowState shadow;
};

RuntimeSnapshot runtime_snapshot();
// Puts it back; GL is told when drawing next goes live (see seek_control.h).
void runtime_restore(const RuntimeSnapshot& snapshot);
