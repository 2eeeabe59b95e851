// Ogg Vorbis decoding to 16-bit stereo, independent of any audio device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SoundData {
    int rate = 0;
    std::vector<int16_t> samples;  // interleaved left, right
};

bool decode_ogg(const std::string& path, SoundData& out, std::string& error);
