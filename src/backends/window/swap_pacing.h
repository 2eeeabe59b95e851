// How the window's swaps keep the timeline's rate (backends/common/refresh_pacing.h
// gives the rate). Where swaps wait for the retrace, a frame is swapped again
// until the refresh at which the next one is due; where they do not, frames are
// paced on the clock instead.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "backends/common/refresh_pacing.h"

struct SwapPacing {
    RefreshPacing rate;
    bool pace_swaps = false;  // swaps do not wait for the retrace: pace them on the clock
    double refresh_period_ms = 1000.0 / 60.0;
    double frame_period_ms = 1000.0 / 60.0;  // of the timeline's frames
    uint64_t next_swap_ticks = 0;
    uint64_t next_due_ticks = 0;  // when the frame after the one shown is due
    int quick_swaps = 0;          // consecutive swaps that returned at once: no real vsync
};

// For the current context's display; asks for swaps that wait. `assumed_hz`
// above 0 stands in for the display's own rate.
SwapPacing pacing_for_display(const SDL_DisplayMode& mode, double assumed_hz, bool every_refresh);
// Sleeps until the next frame slot, where swaps do not wait themselves.
void wait_for_frame_slot(SwapPacing& pacing);
// Call after each swap, with the performance counter from just before it.
void note_swap_duration(SwapPacing& pacing, uint64_t start);
// After a frame's first swap: whether it is to be held on screen, and from
// when the next frame is due. Then swap again as long as swap_again says.
bool hold_frame(SwapPacing& pacing);
bool swap_again(const SwapPacing& pacing);
