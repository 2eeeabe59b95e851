// The block of ten credit pictures in two columns, each swaying sideways a
// tenth of a cycle after the one before.
#pragma once

#include <array>
#include <cstdint>

#include "scenes/demo_state.h"

struct CreditEntry {
    const Image* Pictures::*picture;
    float x;                // centre of the sway
    int32_t phase_degrees;  // offset of this picture's sway
    float y;
};

constexpr int CREDIT_COUNT = 10;
extern const std::array<CreditEntry, CREDIT_COUNT> CREDITS;

// x at which a credit picture is drawn after `late_frame` frames.
float credit_x(const CreditEntry& entry, int32_t late_frame);
