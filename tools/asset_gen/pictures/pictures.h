// The demo's 24 pictures as the generator stores them (scenes/picture_list.h
// names them and says what each shows).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"
#include "scenes/picture_list.h"
#include "text.h"

struct Fonts {
    explicit Fonts(const std::string& folder);
    Font bold;
    Font condensed;
};

struct Picture {
    std::string stem;
    PictureKind kind;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // 3 bytes a pixel, or 4 when has_alpha(kind)
};

// Every picture of the demo, in the order the demo loads them.
std::vector<Picture> make_pictures(const Fonts& fonts);
