// Flashes in every one-second window, and the stretches where there are too many.
//
// Rules:
// - A window is one second of frames, the rate rounded up (60 at 60 frames/s),
//   sliding frame by frame; the window of frame i is the one that ends with it.
// - In a window, a kind's transitions (general, or red) are its longest chain
//   of events in alternating directions on different frames; its flashes are
//   half of them rounded down: seven alternating events are three flashes.
// - More than three flashes of a kind in a window fails. A failing window's
//   stretch runs from the first to the last event of its chain; stretches of
//   one kind that overlap or touch merge into one failing interval.
#pragma once

#include <cstdint>
#include <vector>

#include "frame_events.h"

enum class FlashKind { general, red };

constexpr int MOST_FLASHES_ALLOWED = 3;

struct FailingInterval {
    FlashKind kind;
    int64_t first_frame, last_frame;  // indices into the analysed frames
    int most_flashes;                 // in one window
    float largest_share;              // of a field, by one event inside the interval
};

struct FlashCounts {
    // Flashes in the window ending at each frame.
    std::vector<uint8_t> general, red;
    std::vector<FailingInterval> intervals;  // ordered by kind, then first frame
};

int window_frames(FrameRate fps);
FlashCounts count_flashes(const std::vector<FrameEvents>& frames, int window);
