// The runtime's seek runs: frames run unseen draw and show nothing, yet leave
// the drawing state and pictures as drawing every frame would.
#include "runtime/seek_control.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "drawing_fixture.h"
#include "offscreen_harness.h"
#include "runtime/runtime.h"

// Frames a seek runs unseen draw nothing and show nothing, yet every drawing
// setting made meanwhile is in force once drawing resumes.
TEST(SeekControl, SilentFramesDrawNothingAndSettingsCarryOver) {
    OffscreenConfig config;
    config.fps_num = 10;
    int shown = 0;
    config.on_frame = [&shown](int64_t, const uint8_t*, int, int) { ++shown; };
    open_test_screen(config);
    set_cls_color(0, 0, 0);
    cls();
    seek_survey(1000);
    // Cleared after it is shown, as the timeline does.
    for (int frame = 0; frame <= 10; ++frame) {
        flip();
        cls();
    }
    EXPECT_TRUE(seek_survey_done());
    EXPECT_EQ(offscreen_frame_index(), 0) << "the survey moved the back end's frame clock";
    // Frame 10 starts cleared and nothing copies a texture, so frames 0-9 run unseen.
    seek_to({1000});
    ASSERT_TRUE(seeking());
    set_cls_color(10, 20, 30);
    cls();
    set_blend(LIGHT);
    set_alpha(1);
    set_color(200, 0, 0);
    draw_rect(0, 0, 640, 480);
    EXPECT_EQ(read_screen().at(320, 240), (Rgb{0, 0, 0})) << "a silent frame drew";
    for (int frame = 0; frame < 10; ++frame) flip();
    EXPECT_FALSE(seeking());
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(millisecs(), 1000);
    cls();
    draw_rect(0, 0, 320, 480);
    Screenshot screen = read_screen();
    EXPECT_TRUE(near_rgb(screen.at(480, 240), {10, 20, 30})) << "clear colour";
    EXPECT_TRUE(near_rgb(screen.at(160, 240), {210, 20, 30})) << "LIGHT blend and colour";
    flip();
    EXPECT_EQ(shown, 1);
    end_graphics();
}

// A picture first drawn in a frame a seek runs unseen gets its texels when it is
// next drawn for real, and looks just like one drawn for real from the start.
TEST(SeekControl, APictureFirstDrawnInASilentFrameShowsWhenDrawingResumes) {
    OffscreenConfig config;
    config.fps_num = 10;
    open_test_screen(config);
    const Image* seen_first_while_silent = load_image("data/pic01.png", 0);
    const Image* twin = load_image("data/pic01.png", 0);
    ASSERT_TRUE(seen_first_while_silent && twin);
    seek_survey(100);
    for (int frame = 0; frame <= 1; ++frame) {
        flip();
        cls();
    }
    seek_to({100});
    draw_image(seen_first_while_silent, 320, 240, 0);
    flip();
    cls();
    ASSERT_FALSE(seeking());
    draw_image(seen_first_while_silent, 320, 240, 0);
    Screenshot resumed = read_screen();
    cls();
    draw_image(twin, 320, 240, 0);
    Screenshot reference = read_screen();
    EXPECT_EQ(differing_pixels(resumed, reference), 0);
    cls();
    EXPECT_GT(differing_pixels(reference, read_screen()), 1000) << "the picture did not show";
    end_graphics();
}
