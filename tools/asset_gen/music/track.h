// The demo's music: an original house track arranged to the timeline's sections.
#pragma once

#include <vector>

constexpr int kTrackRate = 44100;
constexpr double kTrackSeconds = 160.0;

// Renders the mix (before loudness normalisation), interleaved stereo, kTrackSeconds long.
std::vector<float> render_house_track();
