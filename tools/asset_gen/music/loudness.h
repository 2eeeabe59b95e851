// Programme loudness and peak of a stereo signal, as broadcasters measure it:
// K-weighted, 400 ms blocks with 75 % overlap, absolute gate at -70 LUFS and relative
// gate 10 LU below the ungated level.
#pragma once

#include <cstddef>
#include <vector>

// Interleaved stereo samples in -1..1. Returns -HUGE_VAL for silence.
double integrated_loudness(const float* interleaved, size_t frames, int rate);
double integrated_loudness(const std::vector<float>& interleaved, int rate);

// Largest absolute sample value, in dB relative to full scale (1.0).
double sample_peak_db(const std::vector<float>& interleaved);
