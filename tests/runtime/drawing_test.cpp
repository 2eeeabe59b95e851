// The drawing layer on real GL: blend modes, colour and alpha storage,
// transforms and handles.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "drawing_fixture.h"
#include "offscreen_harness.h"
#include "runtime/runtime.h"

struct BlendCase {
    int mode;
    double alpha;
    Rgb expected;  // colour (200, 50, 0) drawn over (100, 100, 100)
};

TEST_F(DrawingLayer, BlendModesOverKnownBackground) {
    const BlendCase cases[] = {
        {MASK, 0.5, {100, 100, 100}},   // 127/255 fails the 0.5 alpha test
        {MASK, 0.51, {200, 50, 0}},     // 130/255 passes and draws opaque
        {SOLID, 0.0, {200, 50, 0}},     // alpha ignored
        {ALPHA, 0.5, {150, 75, 50}},    // src·a + dst·(1 − a), a = 127/255
        {LIGHT, 0.5, {200, 125, 100}},  // src·a + dst
    };
    for (const BlendCase& c : cases) {
        cls();
        set_blend(c.mode);
        set_color(200, 50, 0);
        set_alpha(c.alpha);
        draw_rect(10, 10, 20, 20);
        EXPECT_TRUE(near_rgb(read_screen().at(15, 15), c.expected))
            << "mode " << c.mode << " alpha " << c.alpha;
    }
}

TEST_F(DrawingLayer, AlphaIsStoredTruncatedAndColourClamped) {
    set_cls_color(0, 0, 0);
    cls();
    set_blend(ALPHA);
    set_color(255, 255, 255);
    set_alpha(0.999);  // trunc(254.7) = 254, where rounding would give 255
    draw_rect(0, 0, 10, 10);
    EXPECT_EQ(read_screen().at(5, 5), (Rgb{254, 254, 254}));

    set_blend(SOLID);
    set_color(300, -20, 128);
    draw_rect(20, 0, 10, 10);
    set_alpha(7.0);  // clamped to 1: MASK passes
    set_blend(MASK);
    set_color(0, 0, 255);
    draw_rect(40, 0, 10, 10);
    Screenshot shot = read_screen();
    EXPECT_EQ(shot.at(25, 5), (Rgb{255, 0, 128}));
    EXPECT_EQ(shot.at(45, 5), (Rgb{0, 0, 255}));
}

TEST_F(DrawingLayer, RectTurnsClockwiseAboutItsCorner) {
    set_blend(SOLID);
    set_color(255, 0, 0);
    set_rotation(90);
    draw_rect(320, 240, 100, 10);  // (100, 0) goes down the screen, (0, 10) to the left
    Screenshot shot = read_screen();
    EXPECT_EQ(shot.at(315, 300), (Rgb{255, 0, 0}));
    EXPECT_EQ(shot.at(325, 300), (Rgb{100, 100, 100}));
    EXPECT_EQ(shot.at(370, 245), (Rgb{100, 100, 100}));
    EXPECT_EQ(shot.at(315, 345), (Rgb{100, 100, 100}));
}

TEST_F(DrawingLayer, ScaleThenRotateAboutTheCentreHandle) {
    // Left half red, right half blue.
    auto path = picture_file("halves", 64, 32, false, [](int x, int) {
        return x < 32 ? std::array<uint8_t, 4>{255, 0, 0, 255}
                      : std::array<uint8_t, 4>{0, 0, 255, 255};
    });
    auto_mid_handle(true);
    const Image* centred = load_image(path, 0);
    auto_mid_handle(false);
    const Image* corner = load_image(path, 0);
    ASSERT_TRUE(centred && corner);
    set_blend(SOLID);

    draw_image(corner, 100, 100, 0);   // top-left at (100, 100)
    draw_image(centred, 400, 100, 0);  // centred on (400, 100): 368..432 x 84..116
    set_rotation(90);
    set_scale(2, 1);
    draw_image(centred, 320, 350, 0);  // 128 x 32, turned: red above, blue below
    Screenshot shot = read_screen();
    EXPECT_EQ(shot.at(100, 100), (Rgb{255, 0, 0}));
    EXPECT_EQ(shot.at(163, 131), (Rgb{0, 0, 255}));
    EXPECT_EQ(shot.at(99, 99), (Rgb{100, 100, 100}));
    EXPECT_EQ(shot.at(368, 84), (Rgb{255, 0, 0}));
    EXPECT_EQ(shot.at(431, 115), (Rgb{0, 0, 255}));
    EXPECT_EQ(shot.at(367, 100), (Rgb{100, 100, 100}));
    EXPECT_EQ(shot.at(320, 290), (Rgb{255, 0, 0}));
    EXPECT_EQ(shot.at(320, 410), (Rgb{0, 0, 255}));
    EXPECT_EQ(shot.at(360, 350), (Rgb{100, 100, 100}));
}

// A picture's pixels are its own: the same pictures drawn back to back, and
// drawn with a change of state between each (which ends the driver's draw
// there), give the same screen. Big, turned, magnified pictures with linear
// filtering, two crossing the screen's edges before one that stays on it: on
// llvmpipe the last one came out a level apart in some 70 pixels when the driver
// drew the three as one draw, and where a driver cuts its draws depends on
// everything drawn before.
TEST_F(DrawingLayer, PicturesDrawnBackToBackMatchPicturesDrawnApart) {
    auto path = picture_file("noise", 128, 128, true, [](int x, int y) {
        uint32_t h = (static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u) *
                     2654435761u;
        return std::array<uint8_t, 4>{static_cast<uint8_t>(h >> 24), static_cast<uint8_t>(h >> 16),
                                      static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h)};
    });
    auto_mid_handle(true);
    const Image* picture = load_image(path, LOAD_LINEAR_MAGNIFY);
    auto_mid_handle(false);
    ASSERT_TRUE(picture);
    struct Placement {
        double scale, degrees;
    };
    // Centred on the screen: the first two reach past its top and bottom.
    const Placement placements[] = {{3.32, -13.1}, {3.28, -10.4}, {3.25, -7.9}};
    auto draw_all = [&](bool apart) {
        cls();
        set_blend(ALPHA);
        for (const Placement& p : placements) {
            set_alpha(0.2);
            set_scale(p.scale, p.scale);
            set_rotation(p.degrees);
            draw_image(picture, 320, 240, 0);
            if (apart) {
                set_blend(SOLID);
                set_blend(ALPHA);
            }
        }
        return read_screen();
    };
    Screenshot back_to_back = draw_all(false);
    Screenshot apart = draw_all(true);
    EXPECT_EQ(differing_pixels(back_to_back, apart), 0);
}
