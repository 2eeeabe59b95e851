#include <gtest/gtest.h>

#include "offscreen_harness.h"
#include "platform/platform.h"

TEST(Smoke, ClearsAndDraws) {
    open_test_screen();
    set_cls_color(200, 100, 15);
    cls();
    set_blend(SOLID);
    set_color(0, 255, 0);
    draw_rect(10, 20, 30, 40);
    Screenshot shot = read_screen();
    EXPECT_EQ(shot.at(0, 0), (Rgb{200, 100, 15}));
    EXPECT_EQ(shot.at(10, 20), (Rgb{0, 255, 0}));
    EXPECT_EQ(shot.at(39, 59), (Rgb{0, 255, 0}));
    EXPECT_EQ(shot.at(40, 60), (Rgb{200, 100, 15}));
    write_png("/tmp/smoke.png", shot);
}
