// The window back end on a display it is told refreshes fast, with swaps that
// return at once (as on the suite's X server): the timeline keeps its speed.
#include <gtest/gtest.h>

#include <cstdint>

#include "backends/window/window_refresh.h"
#include "runtime/backend.h"
#include "runtime/runtime.h"

namespace {

// Timeline frames a second, counted over two seconds after the first.
double frames_per_second(double refresh_hz, bool every_refresh) {
    window_assume_refresh(refresh_hz);
    use_window(true);
    use_every_refresh(every_refresh);
    EXPECT_TRUE(set_graphics(640, 480, 32, 0)) << graphics_error();
    int32_t start = millisecs();
    while (millisecs_since(start) < 1000) flip();
    int frames = 0;
    start = millisecs();
    while (millisecs_since(start) < 2000) {
        flip();
        ++frames;
    }
    end_graphics();
    return frames / 2.0;
}

}  // namespace

TEST(WindowPacing, TheTimelineRunsAtTheRateItsRuleGives) {
    struct Case {
        double refresh_hz;
        bool every_refresh;
        double fps;
    };
    for (const Case& c : {Case{144, false, 60}, Case{144, true, 144}, Case{75, false, 75}}) {
        double fps = frames_per_second(c.refresh_hz, c.every_refresh);
        EXPECT_NEAR(fps, c.fps, c.fps * 0.05)
            << c.refresh_hz << " Hz" << (c.every_refresh ? ", every refresh" : "");
    }
}

// A seek runs its frames at the rate the frames really advance at.
TEST(WindowPacing, TheFrameRateASeekUsesIsThePacedOne) {
    window_assume_refresh(144);
    use_window(true);
    use_every_refresh(false);
    ASSERT_TRUE(set_graphics(640, 480, 32, 0)) << graphics_error();
    const FrameRate rate = backend_frame_rate();
    end_graphics();
    EXPECT_EQ(static_cast<double>(rate.num) / rate.den, 60.0);
}
