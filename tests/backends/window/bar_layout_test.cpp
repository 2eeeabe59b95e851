// The window's transport bar: where it sits on pictures of several sizes and
// what a click on it asks for. Plain arithmetic, no GL.
#include <gtest/gtest.h>

#include "backends/window/bar_layout.h"

namespace {

// The pictures the window shows: 1:1, letterboxed into wide screens, a tall window.
constexpr PictureRect PICTURES[] = {
    {0, 0, 640, 480},   {106, 0, 1067, 800}, {240, 0, 1440, 1080},
    {0, 120, 800, 600}, {0, 0, 320, 240},
};

}  // namespace

TEST(BarLayout, TheStripLiesAlongThePicturesBottomWithRoomForItsText) {
    for (const PictureRect& picture : PICTURES) {
        SCOPED_TRACE(testing::Message() << picture.w << " x " << picture.h);
        BarLayout bar = bar_layout(picture);
        EXPECT_GE(bar.x0, picture.x0);
        EXPECT_LE(bar.x1, picture.x0 + picture.w);
        EXPECT_GE(bar.y0, picture.y0);
        EXPECT_LT(bar.y1, picture.y0 + picture.h / 8) << "covers more than the bottom";
        EXPECT_LT(bar.x0, bar.track_x0);
        EXPECT_GT(bar.track_x1 - bar.track_x0, picture.w / 3) << "a track too short to aim at";
        // Right of the track: "1:19/2:39 scene 22", 17 glyphs 4 units apart.
        EXPECT_LE(bar.track_x1 + (3 + 17 * 4 + 2) * bar.unit, bar.x1);
        EXPECT_GT(bar.track_y0, bar.y0);
        EXPECT_LT(bar.track_y1, bar.y1);
    }
}

TEST(BarLayout, AClickOnTheStripGivesItsPlaceOnTheTimeline) {
    for (const PictureRect& picture : PICTURES) {
        SCOPED_TRACE(testing::Message() << picture.w << " x " << picture.h);
        BarLayout bar = bar_layout(picture);
        const int y = (bar.y0 + bar.y1) / 2;
        const int span = bar.track_x1 - bar.track_x0;
        EXPECT_EQ(bar_fraction_at(bar, bar.track_x0, y), 0.0);
        EXPECT_NEAR(*bar_fraction_at(bar, bar.track_x0 + span / 2, y), 0.5, 1.0 / span);
        EXPECT_EQ(bar_fraction_at(bar, bar.track_x1, y), 1.0);
        // Beside the track, on the strip: its ends.
        EXPECT_EQ(bar_fraction_at(bar, bar.x0, y), 0.0);
        EXPECT_EQ(bar_fraction_at(bar, bar.x1 - 1, y), 1.0);
        // Off the strip: nothing.
        for (auto [x, y_off] : {std::pair{bar.x0 - 1, y}, {bar.x1, y}, {bar.track_x0, bar.y1},
                                {bar.track_x0, bar.y0 - 1}})
            EXPECT_FALSE(bar_fraction_at(bar, x, y_off)) << x << ", " << y_off;
    }
}
