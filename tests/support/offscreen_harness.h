// Opens the offscreen display for a test and reads pixels back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "backends/offscreen/offscreen.h"

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// A 640 x 480 offscreen screen with fresh drawing state and generator.
void open_test_screen(const OffscreenConfig& config = {});

struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    Rgb at(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

Screenshot read_screen();
// Pixels that differ between two screenshots (all of both when the sizes differ).
int differing_pixels(const Screenshot& a, const Screenshot& b);
bool write_png(const std::string& path, const Screenshot& shot);
// A picture file for loader tests: 3 or 4 bytes per pixel, rows top-down.
bool write_png_pixels(const std::string& path, int width, int height, bool alpha,
                      const std::vector<uint8_t>& pixels);
