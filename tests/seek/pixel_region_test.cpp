// Pixel regions against a plain bitmap of the same small grid: no GL.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "seek/pixel_region.h"

namespace {

constexpr int GRID = 16;
using Bitmap = std::array<std::array<bool, GRID>, GRID>;

void paint(Bitmap& bitmap, const PixelRect& rect, bool on) {
    for (int y = std::max(rect.y0, 0); y < std::min(rect.y1, GRID); ++y)
        for (int x = std::max(rect.x0, 0); x < std::min(rect.x1, GRID); ++x) bitmap[y][x] = on;
}

// The region's pixels, failing the test if two of its rectangles overlap.
Bitmap pixels_of(const std::vector<PixelRect>& rects) {
    Bitmap bitmap{};
    for (const PixelRect& rect : rects) {
        EXPECT_FALSE(rect_empty(rect));
        for (int y = rect.y0; y < rect.y1; ++y)
            for (int x = rect.x0; x < rect.x1; ++x) {
                EXPECT_FALSE(bitmap[y][x]) << "rectangles overlap at " << x << "," << y;
                bitmap[y][x] = true;
            }
    }
    return bitmap;
}

PixelRect random_rect(std::mt19937& random) {
    std::uniform_int_distribution<int> corner(0, GRID);
    int x0 = corner(random), x1 = corner(random), y0 = corner(random), y1 = corner(random);
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

}  // namespace

TEST(PixelRegion, RectsIntersectAndEmptyOnTheirEdges) {
    struct Case {
        PixelRect a, b, cut;
        bool empty;
    };
    const Case cases[] = {
        {{0, 0, 4, 4}, {2, 2, 6, 6}, {2, 2, 4, 4}, false},
        {{0, 0, 4, 4}, {4, 0, 8, 4}, {4, 0, 4, 4}, true},  // touching edges share no pixel
        {{0, 0, 4, 4}, {1, 1, 2, 2}, {1, 1, 2, 2}, false},
        {{0, 0, 4, 4}, {5, 5, 6, 6}, {5, 5, 4, 4}, true},
    };
    for (const Case& c : cases) {
        PixelRect cut = rect_intersection(c.a, c.b);
        EXPECT_EQ(rect_empty(cut), c.empty);
        if (!c.empty) {
            EXPECT_EQ(cut.x0, c.cut.x0);
            EXPECT_EQ(cut.y0, c.cut.y0);
            EXPECT_EQ(cut.x1, c.cut.x1);
            EXPECT_EQ(cut.y1, c.cut.y1);
        }
    }
}

// Long random runs of additions and subtractions hold exactly the pixels a
// bitmap holds, as disjoint rectangles, and region_within gives exactly the
// part inside a rectangle.
TEST(PixelRegion, AddAndSubtractMatchABitmap) {
    std::mt19937 random(12345);
    std::bernoulli_distribution adding(0.6);
    for (int run = 0; run < 50; ++run) {
        PixelRegion region;
        Bitmap model{};
        for (int step = 0; step < 30; ++step) {
            PixelRect rect = random_rect(random);
            bool add = adding(random);
            if (add)
                region_add(region, rect);
            else
                region_subtract(region, rect);
            paint(model, rect, add);
            ASSERT_EQ(pixels_of(region.rects), model) << "run " << run << ", step " << step;
            bool model_empty = true;
            for (const auto& row : model)
                for (bool on : row) model_empty = model_empty && !on;
            ASSERT_EQ(region_empty(region), model_empty);
        }
        PixelRect window = random_rect(random);
        Bitmap inside{};
        paint(inside, window, true);
        for (int y = 0; y < GRID; ++y)
            for (int x = 0; x < GRID; ++x) inside[y][x] = inside[y][x] && model[y][x];
        EXPECT_EQ(pixels_of(region_within(region, window)), inside) << "run " << run;
    }
}

// Past its limit a region becomes its bounding box: more pixels, never fewer,
// so a seek draws more frames than needed rather than too few.
TEST(PixelRegion, TooManyRectanglesMergeIntoTheirBoundingBox) {
    PixelRegion region;
    std::vector<PixelRect> added;
    for (int i = 0; i < 300; ++i) {
        PixelRect dot{2 * i, 2 * (i % 7), 2 * i + 1, 2 * (i % 7) + 1};
        region_add(region, dot);
        added.push_back(dot);
    }
    ASSERT_LE(region.rects.size(), 256u + 1);
    for (const PixelRect& dot : added)
        EXPECT_FALSE(region_within(region, dot).empty()) << "lost the dot at " << dot.x0;
}
