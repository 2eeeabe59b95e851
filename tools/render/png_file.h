// Writes one RGB picture as a PNG file.
#pragma once

#include <cstdint>
#include <string>

// Rows top-down, 3 bytes per pixel, each pixel written as a `scale` x `scale`
// block (nearest neighbour). False with `error` set on failure.
bool write_rgb_png(const std::string& path, const uint8_t* rgb, int width, int height, int scale,
                   std::string& error);
