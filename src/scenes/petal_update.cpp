#include "scenes/petal_update.h"

#include "runtime/runtime.h"

PetalPose advance_petal(DemoState& state, float k) {
    const int i = static_cast<int>(k);
    // Every table value is stored back in single precision before it is read
    // again; the sine arguments are formed in double.
    state.petal_turn[i] = static_cast<float>(state.petal_turn[i] + 5.0);
    state.petal_rotation[i] =
        static_cast<float>(180 * sin_deg(state.petal_turn[i] / 20.0 + 2.5 * k));
    state.petal_pulse[i] = static_cast<float>(state.petal_pulse[i] + 1.0);
    state.petal_scale[i] =
        static_cast<float>(2 + 1.5 * sin_deg(state.petal_pulse[i] / 2.0 + 2.5 * k));
    // The rotation sum is a single-precision one.
    return {180.0f + state.petal_rotation[i], state.petal_scale[i]};
}

void update_petals(DemoState& state) {
    for (float k = 1; k <= PETAL_COUNT; k += 1) {
        PetalPose pose = advance_petal(state, k);
        set_alpha(0.2);
        set_rotation(pose.rotation);
        set_scale(pose.scale, pose.scale);
        draw_image(state.pictures.pic07, 320, 240, 0);
    }
}
