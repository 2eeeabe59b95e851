// The drawing layer on real GL: blend modes, colour and alpha storage,
// transforms, handles, picture loading, and the random generator.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <thread>

#include "effects/capture.h"
#include "gl/gl.h"
#include "media/file_bytes.h"
#include "media/picture_texels.h"
#include "offscreen_harness.h"
#include "runtime/image_texels.h"
#include "runtime/prefetch.h"
#include "runtime/runtime.h"
#include "runtime/seek_control.h"

namespace {

::testing::AssertionResult near_rgb(Rgb actual, Rgb expected, int tolerance = 1) {
    if (std::abs(actual.r - expected.r) <= tolerance &&
        std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << actual.r << ", " << actual.g << ", " << actual.b << "), expected ("
           << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

// A picture file in /tmp: `fill(x, y)` gives the pixel as 3 or 4 bytes.
template <typename Fill>
std::string picture_file(const std::string& name, int w, int h, bool alpha, Fill fill) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto p = fill(x, y);
            pixels.insert(pixels.end(), p.begin(), p.begin() + (alpha ? 4 : 3));
        }
    std::string path = "/tmp/afterglow_platform_test_" + name + ".png";
    EXPECT_TRUE(write_png_pixels(path, w, h, alpha, pixels));
    return path;
}

class DrawingLayer : public ::testing::Test {
  protected:
    void SetUp() override {
        open_test_screen();
        set_cls_color(100, 100, 100);
        cls();
    }
    void TearDown() override { end_graphics(); }
};

}  // namespace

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

TEST_F(DrawingLayer, Flag1KeysOutBlackOnlyWithoutAlpha) {
    auto black_square = [](int x, int) {
        return x < 4 ? std::array<uint8_t, 4>{0, 0, 0, 255}
                     : std::array<uint8_t, 4>{255, 255, 255, 255};
    };
    const Image* rgb_keyed =
        load_image(picture_file("rgb", 8, 8, false, black_square), LOAD_BLACK_TRANSPARENT);
    const Image* rgba =
        load_image(picture_file("rgba", 8, 8, true, black_square), LOAD_BLACK_TRANSPARENT);
    const Image* rgb_plain = load_image(picture_file("rgb", 8, 8, false, black_square), 0);
    ASSERT_TRUE(rgb_keyed && rgba && rgb_plain);
    set_blend(MASK);
    draw_image(rgb_keyed, 0, 0, 0);
    draw_image(rgba, 0, 20, 0);
    draw_image(rgb_plain, 0, 40, 0);
    Screenshot shot = read_screen();
    EXPECT_EQ(shot.at(1, 1), (Rgb{100, 100, 100}));  // black became transparent
    EXPECT_EQ(shot.at(6, 1), (Rgb{255, 255, 255}));
    EXPECT_EQ(shot.at(1, 21), (Rgb{0, 0, 0}));  // the file's own alpha rules
    EXPECT_EQ(shot.at(1, 41), (Rgb{0, 0, 0}));  // no flag, no keying
}

TEST_F(DrawingLayer, PaddingRepeatsTheEdgeTexels) {
    // 3 x 3 in a 4 x 4 texture; linear magnification must not blend in the padding.
    auto path = picture_file("edge", 3, 3, false, [](int, int) {
        return std::array<uint8_t, 4>{200, 50, 40, 255};
    });
    const Image* image = load_image(path, LOAD_LINEAR_MAGNIFY);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->tex_width, 4);
    EXPECT_EQ(image->tex_height, 4);
    set_blend(SOLID);
    set_scale(40, 40);
    draw_image(image, 0, 0, 0);
    Screenshot shot = read_screen();
    for (int i = 0; i < 120; i += 7) {
        EXPECT_TRUE(near_rgb(shot.at(119, i), {200, 50, 40}, 0)) << "right edge row " << i;
        EXPECT_TRUE(near_rgb(shot.at(i, 119), {200, 50, 40}, 0)) << "bottom edge column " << i;
    }
}

TEST_F(DrawingLayer, BrokenOrMissingPicturesAreReportedByName) {
    EXPECT_EQ(load_image("/tmp/afterglow_no_such_picture.png", 0), nullptr);
    EXPECT_NE(load_error().find("/tmp/afterglow_no_such_picture.png"), std::string::npos);
    std::string junk = "/tmp/afterglow_platform_test_junk.png";
    FILE* f = std::fopen(junk.c_str(), "wb");
    std::fputs("\x89PNG\r\n\x1a\n garbage", f);
    std::fclose(f);
    EXPECT_EQ(load_image(junk, 0), nullptr);
    EXPECT_NE(load_error().find(junk), std::string::npos);
    EXPECT_EQ(load_sound(junk, 0), nullptr);
    EXPECT_NE(load_error().find(junk), std::string::npos);
}

namespace {

// A PNG file whose header claims width x height, followed by `rows` real rows
// of black and nothing more.
std::string claimed_picture(const std::string& name, int width, int height, int rows) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * 3 * rows, 0);
    std::string path = "/tmp/afterglow_platform_test_" + name + ".png";
    EXPECT_TRUE(write_png_pixels(path, width, rows, false, pixels));
    // Rewrite the height in the header and its checksum: the data stays short.
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(read_file_bytes(path, bytes, error)) << error;
    for (int i = 0; i < 4; ++i) bytes[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    uint32_t crc = 0xFFFFFFFF;
    for (int i = 12; i < 29; ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    crc ^= 0xFFFFFFFF;
    for (int i = 0; i < 4; ++i) bytes[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

long peak_rss_kb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

// The size in the header is refused before any pixel memory is taken: a claim of
// 16000 x 16000 would otherwise cost a gigabyte before the missing data shows.
TEST_F(DrawingLayer, OversizedPicturesAreRefusedBeforeAllocating) {
    GLint gl_max = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &gl_max);
    const int limit = std::min(gl_max, 8192);
    const struct {
        int width, height;
    } cases[] = {{16000, 16000}, {limit + 1, 1}, {1, limit + 1}, {100000, 3}};
    for (auto c : cases) {
        std::string path = claimed_picture("claim", c.width, c.height, 1);
        const long before = peak_rss_kb();
        EXPECT_EQ(load_image(path, 0), nullptr);
        EXPECT_EQ(load_error(), path + ": picture too large (" + std::to_string(c.width) + " x " +
                                    std::to_string(c.height) + "; the limit is " +
                                    std::to_string(limit) + " on a side)");
        EXPECT_LT(peak_rss_kb() - before, 64 * 1024) << c.width << " x " << c.height;
    }
    // At the limit the picture loads, data permitting.
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(read_file_bytes(claimed_picture("edge", limit, 2, 2), bytes, error)) << error;
    PictureTexels texels;
    EXPECT_TRUE(picture_texels(bytes, limit, false, texels, error)) << error;
    EXPECT_EQ(texels.tex_width, limit);
}

// A lower limit from the GL is used as it is; none goes above 8192.
TEST(PictureTexels, TheLimitIsTheGlMaximumCappedAt8192) {
    std::vector<uint8_t> bytes;
    std::string error;
    const struct {
        int side, max_side;
        bool accepted;
    } cases[] = {
        {4096, 4096, true}, {4097, 4096, false}, {8192, 16384, true}, {8193, 16384, false}};
    for (auto c : cases) {
        ASSERT_TRUE(read_file_bytes(claimed_picture("limit", c.side, 1, 1), bytes, error));
        PictureTexels texels;
        EXPECT_EQ(picture_texels(bytes, c.max_side, false, texels, error), c.accepted)
            << c.side << " under " << c.max_side << ": " << error;
    }
}

namespace {

// A picture's texture as GL holds it, read back whole.
struct Texture {
    int width = 0, height = 0, tex_width = 0, tex_height = 0;
    GLint mag_filter = 0;
    std::vector<uint8_t> rgba;
    bool operator==(const Texture&) const = default;
};

// As GL holds it once the picture is drawn, which is when its texels are sent.
Texture read_texture(const Image* image) {
    send_picture_texels(image);
    Texture texture{image->width, image->height, image->tex_width, image->tex_height, 0, {}};
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, image->texture);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &texture.mag_filter);
    texture.rgba.resize(static_cast<size_t>(image->tex_width) * image->tex_height * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texture.rgba.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return texture;
}

// A copy of a generated data file that a test may delete.
std::string data_copy(const std::string& name) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(read_file_bytes("data/" + name, bytes, error)) << error;
    std::string path = "/tmp/afterglow_platform_test_copy_" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

int thread_count() {
    auto tasks = std::filesystem::directory_iterator("/proc/self/task");
    return static_cast<int>(std::distance(begin(tasks), end(tasks)));
}

}  // namespace

// Prefetched pictures make the very textures that loading in place makes,
// whether the thread got to them first or load_image did.
TEST_F(DrawingLayer, PrefetchedPicturesMakeTheTexturesLoadedInPlace) {
    auto speckled = [](int x, int y) {
        if ((x + y) % 3 == 0) return std::array<uint8_t, 4>{0, 0, 0, 255};
        return std::array<uint8_t, 4>{uint8_t(40 * x), uint8_t(90 * y), 7, 255};
    };
    const std::string flare = data_copy("flare.png");
    const std::vector<ImageFile> files = {
        {flare, LOAD_BLACK_TRANSPARENT},
        {flare, 0},  // the same file unkeyed is a picture of its own
        {data_copy("pic01.png"), LOAD_LINEAR_MAGNIFY},     // alpha of its own
        {data_copy("pic04.png"), LOAD_BLACK_TRANSPARENT},  // 480 x 150 in 512 x 256
        {data_copy("present.png"), LOAD_FULL_PICTURE},     // 640 x 480 in 1024 x 512
        {picture_file("speckled", 5, 3, false, speckled), LOAD_BLACK_TRANSPARENT},
    };
    std::vector<Texture> in_place;
    for (const ImageFile& file : files) {
        const Image* image = load_image(file.path, file.flags);
        ASSERT_TRUE(image) << load_error();
        in_place.push_back(read_texture(image));
    }
    const int threads = thread_count();
    // Taken at once: load_image and the thread race for them.
    prefetch_files(files, "");
    for (size_t i = 0; i < files.size(); ++i) {
        const Image* image = load_image(files[i].path, files[i].flags);
        ASSERT_TRUE(image) << load_error();
        EXPECT_TRUE(read_texture(image) == in_place[i])
            << files[i].path << " flags " << files[i].flags;
    }
    // Taken once the thread has done them all and their files are gone, last
    // first, so that each has to be found by its path and keying.
    prefetch_files(files, "");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (thread_count() > threads && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (const ImageFile& file : files) std::remove(file.path.c_str());
    for (size_t i = files.size(); i-- > 0;) {
        const Image* image = load_image(files[i].path, files[i].flags);
        ASSERT_TRUE(image) << load_error();
        EXPECT_TRUE(read_texture(image) == in_place[i])
            << files[i].path << " flags " << files[i].flags;
    }
}

// A prefetched picture that is missing, broken or too large is refused with the
// message loading it in place gives.
TEST_F(DrawingLayer, PrefetchedFailuresReadAsThoseInPlace) {
    const std::string junk = "/tmp/afterglow_platform_test_prefetch_junk.png";
    FILE* f = std::fopen(junk.c_str(), "wb");
    std::fputs("\x89PNG\r\n\x1a\n garbage", f);
    std::fclose(f);
    const std::vector<ImageFile> files = {{"/tmp/afterglow_no_such_picture.png", 0},
                                          {junk, LOAD_BLACK_TRANSPARENT},
                                          {claimed_picture("prefetch_huge", 9000, 2, 1), 0},
                                          {claimed_picture("prefetch_short", 64, 64, 2), 0}};
    std::vector<std::string> in_place;
    for (const ImageFile& file : files) {
        EXPECT_EQ(load_image(file.path, file.flags), nullptr) << file.path;
        in_place.push_back(load_error());
    }
    prefetch_files(files, "");
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(load_image(files[i].path, files[i].flags), nullptr) << files[i].path;
        EXPECT_EQ(load_error(), in_place[i]);
    }
}

// Stopping early, as a failed start-up does, ends the thread before returning;
// so does taking the last file.
TEST_F(DrawingLayer, NoPrefetchThreadOutlivesItsWork) {
    const int threads = thread_count();
    const std::string present = data_copy("present.png");
    prefetch_files(std::vector<ImageFile>(40, {present, 0}), "");
    end_prefetch();
    EXPECT_EQ(thread_count(), threads);
    EXPECT_TRUE(load_image(present, 0));  // nothing prefetched is left to take
    prefetch_files({{present, 0}, {present, LOAD_BLACK_TRANSPARENT}}, "");
    EXPECT_TRUE(load_image(present, LOAD_BLACK_TRANSPARENT));
    EXPECT_TRUE(load_image(present, 0));
    EXPECT_EQ(thread_count(), threads);
}

TEST(CaptureTextures, SidesArePowersOfTwoFrom256To2048) {
    const std::pair<int, int> cases[] = {{200, 256},  {256, 256},   {257, 512}, {480, 512},
                                         {640, 1024}, {2048, 2048}, {2049, -1}};
    for (auto [side, expected] : cases) EXPECT_EQ(capture_texture_side(side), expected) << side;
}

TEST(Random, FirstValuesFromTheFixedState) {
    rnd_reset();
    // Reference values worked out from the generator's definition by hand.
    EXPECT_DOUBLE_EQ(rnd(1), 0.4189887270692887);
    EXPECT_DOUBLE_EQ(rnd(1), 0.21256311710331344);
    EXPECT_DOUBLE_EQ(rnd(10, 0), 6.94284713397524);  // bounds in either order
    EXPECT_DOUBLE_EQ(rnd(-1, 1), -1 + 2 * 0.1493624812093064);
}

// Fast-forwarded frames draw nothing and show nothing, yet every drawing setting
// made meanwhile is in force once drawing resumes.
TEST(FastForward, SilentFramesDrawNothingAndSettingsCarryOver) {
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
    // Frame 10 starts cleared and nothing copies a texture, so frames 0-9 run silent.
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

// A picture first drawn while frames are fast-forwarded gets its texels when it
// is next drawn for real, and looks just like one drawn for real from the start.
TEST(FastForward, APictureFirstDrawnInASilentFrameShowsWhenDrawingResumes) {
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
