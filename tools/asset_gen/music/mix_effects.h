// Bus effects of the house track: kick ducking, echo and room.
#pragma once

#include <functional>

#include "instruments.h"

// Ducks a bus on every beat at which `kick_plays(beat_time)` is true, so pads and bass
// breathe with the kick. Beats fall every `beat` seconds from 0.
void side_chain(Bus& bus, double beat, float depth, const std::function<bool(double)>& kick_plays);

// Echo that alternates between the channels; the repeats darken as they fade.
void ping_pong_delay(const Bus& in, Bus& out, double delay, float feedback, float wet);

// A plain comb-and-allpass room, added to `out`.
void reverb(const Bus& in, Bus& out, float room, float damp, float wet);

// Adds `src` scaled by `gain` into `dst`.
void mix_into(Bus& dst, const Bus& src, float gain);
