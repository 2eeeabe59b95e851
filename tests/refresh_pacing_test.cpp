// The pace of the timeline on displays of every common refresh rate.
#include <gtest/gtest.h>

#include "backends/sdl/refresh_pacing.h"

TEST(RefreshPacing, FastDisplaysRunSixtyFramesASecond) {
    struct Case {
        double hz;
        double fps;
        int least, most;  // refreshes each frame is shown for
    };
    const Case cases[] = {
        {50, 50, 1, 1},       {59.94, 59.94, 1, 1}, {60, 60, 1, 1},   {75, 75, 1, 1},
        {85, 85, 1, 1},       {90, 60, 1, 2},       {100, 60, 1, 2},  {119.88, 59.94, 2, 2},
        {120, 60, 2, 2},      {144, 60, 2, 3},      {165, 60, 2, 3},  {180, 60, 3, 3},
        {240, 60, 4, 4},      {360, 60, 6, 6},
    };
    for (const Case& c : cases) {
        RefreshPacing pacing = pacing_for_refresh(c.hz, false);
        EXPECT_NEAR(static_cast<double>(pacing.fps_num) / pacing.fps_den, c.fps, 1e-9) << c.hz;
        EXPECT_EQ(pacing.refreshes_least, c.least) << c.hz;
        EXPECT_EQ(pacing.refreshes_most, c.most) << c.hz;
        // Shown for `least` or `most` refreshes, the frames keep up with the refresh.
        double per_frame = c.hz / (static_cast<double>(pacing.fps_num) / pacing.fps_den);
        EXPECT_GE(per_frame, c.least - 1e-9) << c.hz;
        EXPECT_LE(per_frame, c.most + 1e-9) << c.hz;
    }
}

TEST(RefreshPacing, EveryRefreshKeepsAFramePerRefresh) {
    for (double hz : {60.0, 90.0, 144.0, 240.0}) {
        RefreshPacing pacing = pacing_for_refresh(hz, true);
        EXPECT_NEAR(static_cast<double>(pacing.fps_num) / pacing.fps_den, hz, 1e-9);
        EXPECT_EQ(pacing.refreshes_least, 1);
        EXPECT_EQ(pacing.refreshes_most, 1);
    }
}
