// Internal to the platform layer: the clock and presentation hooks of
// fast-forwarding (platform.h has the public side).
#pragma once

#include <cstdint>

struct AudioClip;

// The clock every millisecs() reading comes from: the back end's, or a virtual
// one while fast-forwarding on a back end whose clock does not follow frames.
uint32_t platform_clock();
// Called by flip: whether this frame is shown, and the step to the next frame.
bool fast_forward_shows_frame();
void fast_forward_next_frame();
// Holds back a sound started while fast-forwarding; true when it was held.
bool fast_forward_holds_sound(const AudioClip* clip);
// Forgets any fast-forward in progress (a new display).
void fast_forward_reset();
// The viewport the effects' quads cover, in pixels.
void fast_forward_set_viewport(int width, int height);
