// Writes one RGB picture as a PNG file.
#pragma once

#include <cstdint>
#include <string>

// Rows top-down, 3 bytes per pixel. False with `error` set on failure.
bool write_rgb_png(const std::string& path, const uint8_t* rgb, int width, int height,
                   std::string& error);
