// The ring of 60 flares around the screen centre whose radius, 300 sin²(phase),
// swells to 300 pixels and collapses to nothing every 180 degrees of phase.
#pragma once

#include <array>
#include <cstdint>

struct FlareOffset {
    int32_t x, y;  // from the screen centre, in pixels
};

constexpr int FLARE_COUNT = 60;

// The flares' offsets for one phase, in drawing order (angles 1, 7, ..., 355 plus the phase).
std::array<FlareOffset, FLARE_COUNT> flare_ring_layout(float phase);
