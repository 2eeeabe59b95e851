// The browser build draws through fill-ins for what its GL lacks: a shadowed
// attribute stack, shadowed queries, RGB capture textures and batched quads.
// They are plain GL underneath, so here they must draw exactly what the driver's
// own entries draw.
#include <gtest/gtest.h>

#include "demo_run.h"
#include "gl/gl_table.h"

namespace {

// Every effect's save and restore, texture filters switched inside brackets,
// thousands of batched particles, and the seek's survey reading texture sizes.
constexpr int32_t TARGETS_MS[] = {
    4500,    // turning picture, 3 x 3 tiles
    9500,    // green mosaic
    33500,   // bar fan with the thumbnail strip
    53000,   // image swirl, mirrored
    67000,   // flare ring with the blocky mosaic
    82000,   // particle field with the green mosaic and pic10
    126000,  // credits
    140000,  // closing picture
};

constexpr int64_t FPS = 10;

int64_t frame_at(int32_t ms) {
    return (static_cast<int64_t>(ms) * FPS + 999) / 1000;
}

DemoRun run_to_targets(bool browser_gaps) {
    gl_api_fill_browser_gaps(browser_gaps);
    DemoRunOptions options;
    options.fps_num = FPS;
    options.seek_ms.assign(std::begin(TARGETS_MS), std::end(TARGETS_MS));
    options.keep = [](int64_t frame, const FrameRecord&) {
        for (int32_t ms : TARGETS_MS)
            if (frame_at(ms) == frame) return true;
        return false;
    };
    options.stop_after = [](const FrameRecord& r) { return r.end_test_ms > 140500; };
    DemoRun run = run_offscreen_demo(options);
    gl_api_fill_browser_gaps(false);
    return run;
}

}  // namespace

TEST(BrowserGaps, FillInsDrawTheSamePixelsAsTheDriver) {
    DemoRun driver = run_to_targets(false);
    DemoRun filled = run_to_targets(true);
    ASSERT_EQ(driver.status, 0);
    ASSERT_EQ(filled.status, 0);
    for (int32_t ms : TARGETS_MS) {
        int64_t frame = frame_at(ms);
        ASSERT_TRUE(driver.frames.count(frame) && filled.frames.count(frame)) << ms << " ms";
        EXPECT_EQ(differing_pixels(driver.frames[frame], filled.frames[frame]), 0)
            << "at " << ms << " ms (scene " << driver.records[frame].scene << ")";
    }
}
