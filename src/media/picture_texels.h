// From a picture file's bytes to the pixels a texture is made of: decoded,
// black keyed out where asked, padded to power-of-two sides by repeating the
// edge texels so filtering never sees junk. No GL here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PictureTexels {
    int width = 0, height = 0;          // the picture's own size
    int tex_width = 0, tex_height = 0;  // powers of two
    std::vector<uint8_t> rgba;          // tex_width x tex_height, rows top-down
};

// `max_side` is the largest side accepted (the GL's limit, at most
// MAX_PICTURE_SIDE); `key_black` makes pure black transparent in pictures
// without alpha of their own.
bool picture_texels(const std::vector<uint8_t>& bytes, int max_side, bool key_black,
                    PictureTexels& out, std::string& error);
