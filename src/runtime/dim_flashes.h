// Dimmed flashing: for a photosensitive viewer, the picture as presented is
// the running mean of the frames of the last DIM_SPAN_MS, darkened to
// DIM_BRIGHTNESS, over the stretches the flash analysis found failing (with
// margins), faded in and out over DIM_RAMP_MS so that the dimming itself is no
// flash.
//
// The rules: only what is presented changes (the virtual screen the effects
// copy, the run's state and the sound stay the plain run's); outside the
// dimmed spans nothing is drawn or read and the picture is the plain one bit
// for bit; a dimmed picture depends only on the frames of the span before it,
// so a seek that draws those frames whole shows what a run from the start shows.
#pragma once

#include <cstdint>
#include <span>

constexpr int32_t DIM_SPAN_MS = 100;
// Measured: the mean alone leaves strobes of the whole screen at 4 to 15 Hz
// above the thresholds (up to 27 flashes a second at 71-100 s); darkened to 55 %
// it still fails there at 60 frames/s, and 45 % fails at 101 s at 85 frames/s.
// A longer mean (150-250 ms) needs nearly as much darkening and smears more.
constexpr double DIM_BRIGHTNESS = 0.4;
// Around each stretch: the fade takes the outer DIM_RAMP_MS of the margin.
constexpr int32_t DIM_MARGIN_MS = 1500;
constexpr int32_t DIM_RAMP_MS = 1000;

struct FlashStretch {
    int32_t from_ms = 0, to_ms = 0;  // timeline time
};

// For the app. Stretches closer together than 2 * (margin + fade) are one.
void dim_flashes_over(std::span<const FlashStretch> stretches);
// The viewer's choice; a change while playing fades as a stretch's edge does.
void set_dim_flashes(bool on);
bool dim_flashes_on();
// The timeline time of the frame the next flip presents; frames without one
// (screens before the timeline) are never dimmed.
void present_timeline_ms(int32_t ms);
// The dimming's share of the picture at timeline time `ms`, 0 to 1, with the
// viewer's choice at its full.
double dim_strength_at(int32_t ms);

// For the display and the seek.
//
// The frames before a target that a seek draws whole for the dimmed picture
// (none while the choice is off).
int64_t dim_history_frames();
// Called by flip: keeps a frame drawn `whole` if a dimmed picture will need
// it, and returns the framebuffer to present (the dimmed picture's, or
// `screen` itself). `shown` says whether it is presented at all.
unsigned dim_frame(unsigned screen, int width, int height, bool whole, bool shown);
// A seek begins: the frames kept belong to another place, and a fade under
// way ends where it was headed.
void dim_restart();
// A new display: the GL objects of the old one are gone.
void dim_reset();
