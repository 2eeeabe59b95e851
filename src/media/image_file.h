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

// No picture is larger than this on a side, whatever the GL allows.
constexpr int MAX_PICTURE_SIDE = 8192;

// Decodes a whole PNG file's bytes. The size in the header is checked against
// `max_side` before any pixel memory is taken.
bool decode_png(const std::vector<uint8_t>& bytes, int max_side, ImageData& out,
                std::string& error);
bool decode_png(const std::string& path, ImageData& out, std::string& error);
