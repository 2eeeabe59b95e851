// Picture loading on real GL: keying black, padding, broken, missing and
// oversized pictures, the texel limit, and pictures prefetched on a thread.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "drawing_fixture.h"
#include "gl/gl.h"
#include "media/file_bytes.h"
#include "media/picture_texels.h"
#include "offscreen_harness.h"
#include "runtime/image_texels.h"
#include "runtime/prefetch.h"
#include "runtime/runtime.h"
#include "temp_files.h"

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
    EXPECT_EQ(load_image(temp_file("no_such_picture.png"), 0), nullptr);
    EXPECT_NE(load_error().find(temp_file("no_such_picture.png")), std::string::npos);
    std::string junk = temp_file("junk.png");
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
    std::string path = temp_file(name + ".png");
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
    std::string path = temp_file("copy_" + name);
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
    auto dotted = [](int x, int y) {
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
        {picture_file("dotted", 5, 3, false, dotted), LOAD_BLACK_TRANSPARENT},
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
    const std::string junk = temp_file("prefetch_junk.png");
    FILE* f = std::fopen(junk.c_str(), "wb");
    std::fputs("\x89PNG\r\n\x1a\n garbage", f);
    std::fclose(f);
    const std::vector<ImageFile> files = {{temp_file("no_such_picture.png"), 0},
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
