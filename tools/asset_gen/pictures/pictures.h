// The demo's 24 pictures: what each file is called, how it is stored and how it is made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"
#include "text.h"

enum class PictureKind {
    Keyed,   // RGB on pure black; the loader turns black transparent
    Alpha,   // RGBA with its own alpha channel
    Opaque,  // RGB 640 x 480, drawn as is
};

struct Fonts {
    explicit Fonts(const std::string& folder);
    Font bold;
    Font condensed;
};

struct Picture {
    std::string stem;
    PictureKind kind;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // 3 bytes a pixel, or 4 for PictureKind::Alpha
};

// Every picture of the demo, in the order the demo loads them.
std::vector<Picture> make_pictures(const Fonts& fonts);

// Turns a finished canvas into stored pixels of the given kind. For keyed pictures,
// anything no brighter than `keyed_cutoff` (0..255) becomes pure black.
Picture finish(const std::string& stem, PictureKind kind, const Canvas& canvas,
               int keyed_cutoff = 3);
