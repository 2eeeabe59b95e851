#pragma once

#include <cstdint>
#include <vector>

// Decoded sound ready for an audio output: interleaved 16-bit stereo.
struct AudioClip {
    int rate = 0;
    std::vector<int16_t> samples;
};
