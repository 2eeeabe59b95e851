// Writes 8-bit RGB or RGBA PNG files that are byte-for-byte reproducible.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// `channels` is 3 (RGB) or 4 (RGBA); rows top-down, tightly packed.
bool write_png(const std::string& path, int width, int height, int channels,
               const std::vector<uint8_t>& pixels, std::string& error);
