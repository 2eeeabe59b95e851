// The runtime's maths: the random generator from its fixed starting state.
#include <gtest/gtest.h>

#include "runtime/runtime.h"

TEST(Random, FirstValuesFromTheFixedState) {
    rnd_reset();
    // Reference values worked out from the generator's definition by hand.
    EXPECT_DOUBLE_EQ(rnd(1), 0.4189887270692887);
    EXPECT_DOUBLE_EQ(rnd(1), 0.21256311710331344);
    EXPECT_DOUBLE_EQ(rnd(10, 0), 6.94284713397524);  // bounds in either order
    EXPECT_DOUBLE_EQ(rnd(-1, 1), -1 + 2 * 0.1493624812093064);
}
