// The runtime's maths: the random generator from its fixed starting state, and
// degree trigonometry.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "runtime/runtime.h"

TEST(Random, FirstValuesFromTheFixedState) {
    rnd_reset();
    // Reference values worked out from the generator's definition by hand.
    EXPECT_DOUBLE_EQ(rnd(1), 0.4189887270692887);
    EXPECT_DOUBLE_EQ(rnd(1), 0.21256311710331344);
    EXPECT_DOUBLE_EQ(rnd(10, 0), 6.94284713397524);  // bounds in either order
    EXPECT_DOUBLE_EQ(rnd(-1, 1), -1 + 2 * 0.1493624812093064);
}

// Sines and cosines kept for whole degrees are the library's own values, bit
// for bit, the first time and every time after; other angles (fractions,
// negative, past the kept range) are worked out as always.
TEST(Trigonometry, KeptWholeDegreesAreTheLibrarysValues) {
    auto library_sin = [](double d) { return std::sin(d * std::numbers::pi / 180.0); };
    auto library_cos = [](double d) { return std::cos(d * std::numbers::pi / 180.0); };
    std::vector<double> angles;
    for (int d = 0; d < 70000; ++d) angles.push_back(d);
    for (double d : {-1.0, -360.0, 0.5, 359.9999, 65535.5, 1e9, -0.0, 1e-300})
        angles.push_back(d);
    int wrong = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (double d : angles)
            wrong += sin_deg(d) != library_sin(d) || cos_deg(d) != library_cos(d);
    EXPECT_EQ(wrong, 0);
}
