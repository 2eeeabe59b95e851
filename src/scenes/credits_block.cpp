/*
 * Holds the credits' table and works out each picture's sideways sway from a shared frame counter.
 */
#include "scenes/credits_block.h"

#include "runtime/runtime.h"

const std::array<CreditEntry, CREDIT_COUNT> CREDITS{{
    {&Pictures::code, 250, 0, 50},
    {&Pictures::pic14, 400, 36, 50},
    {&Pictures::addcode, 190, 72, 120},
    {&Pictures::pic15, 400, 108, 120},
    {&Pictures::music, 250, 144, 180},
    {&Pictures::pic14, 400, 180, 180},
    {&Pictures::gfx, 270, 216, 240},
    {&Pictures::pic17, 400, 252, 240},
    {&Pictures::pic16, 400, 288, 300},
    {&Pictures::pic14, 400, 324, 370},
}};

float credit_x(const CreditEntry& entry, int32_t late_frame) {
    // The sway advances one degree every third frame.
    int32_t m = late_frame / 3;
    // With x 400, phase 36 and late_frame 162, m is 54, the sine is of 90 degrees and the result
    // 430.
    return static_cast<float>(entry.x + 30 * sin_deg(m + entry.phase_degrees));
}
