// The second bar fan: the fan of the earlier bar scenes, narrower, driven by
// the pillar phase and the late-scene frame count.
#pragma once

#include "scenes/demo_state.h"
#include "scenes/bar_fan.h"

constexpr int32_t SECOND_FAN_BAR_WIDTH = 30;

// Counts one more late-scene frame and lays out its bars, advancing the pillar phase.
inline std::array<Bar, BAR_COUNT> second_fan_bars(DemoState& state) {
    ++state.late_frame;
    return bar_fan_layout(state.pillar_phase, state.late_frame);
}
