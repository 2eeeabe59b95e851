#pragma once

// Puts blend, colour, alpha, clear colour, rotation, scale and handles back to
// their start values and applies them to the current context.
void draw_state_reset();
// Gives the current context the layer's blend, colour, alpha and clear colour.
void draw_state_apply();
// Whether images loaded now get their handle at the centre.
bool mid_handle_on();
