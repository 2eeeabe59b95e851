#pragma once

#include <cstdint>

// The layer's settings, as a run carries them from frame to frame (a
// checkpoint puts them back with the run's state; draw_state_apply tells GL).
struct DrawSettings {
    int blend = 1;  // MASK
    uint8_t r = 255, g = 255, b = 255, a = 255;
    double rot_cos = 1, rot_sin = 0;
    double scale_x = 1, scale_y = 1;
    bool mid_handle = false;
    float clear_r = 0, clear_g = 0, clear_b = 0;
    bool operator==(const DrawSettings&) const = default;
};

// Puts blend, colour, alpha, clear colour, rotation, scale and handles back to
// their start values and applies them to the current context.
void draw_state_reset();
// Gives the current context the layer's blend, colour, alpha and clear colour.
void draw_state_apply();
// Whether images loaded now get their handle at the centre.
bool mid_handle_on();
