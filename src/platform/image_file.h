// PNG decoding, independent of GL so tools and tests can use it too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ImageData {
    int width = 0, height = 0;
    bool has_alpha = false;     // the file carries an alpha channel or transparency
    std::vector<uint8_t> rgba;  // rows top-down, 4 bytes per pixel
};

bool decode_png(const std::string& path, ImageData& out, std::string& error);
