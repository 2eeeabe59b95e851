// What the drawing and picture loading tests share: a cleared screen per test,
// a colour check with a tolerance, and picture files to load.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "offscreen_harness.h"
#include "runtime/runtime.h"
#include "temp_files.h"

inline ::testing::AssertionResult near_rgb(Rgb actual, Rgb expected, int tolerance = 1) {
    if (std::abs(actual.r - expected.r) <= tolerance &&
        std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << actual.r << ", " << actual.g << ", " << actual.b << "), expected ("
           << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

// A picture file in the test's own folder: `fill(x, y)` gives the pixel as 3
// or 4 bytes.
template <typename Fill>
std::string picture_file(const std::string& name, int w, int h, bool alpha, Fill fill) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto p = fill(x, y);
            pixels.insert(pixels.end(), p.begin(), p.begin() + (alpha ? 4 : 3));
        }
    std::string path = temp_file("picture_" + name + ".png");
    EXPECT_TRUE(write_png_pixels(path, w, h, alpha, pixels));
    return path;
}

class DrawingLayer : public ::testing::Test {
  protected:
    void SetUp() override {
        open_test_screen();
        set_cls_color(100, 100, 100);
        cls();
    }
    void TearDown() override { end_graphics(); }
};
