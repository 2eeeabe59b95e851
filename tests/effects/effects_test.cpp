// The six feedback effects on real GL (Mesa): what each one leaves on the screen
// and in the capture textures, and that the drawing layer's state survives them.
#include "effects/effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "effects/capture.h"
#include "gl/gl.h"
#include "offscreen_harness.h"
#include "runtime/runtime.h"

namespace {

constexpr int W = 640, H = 480;

Rgb saturating_add(Rgb a, Rgb b) {
    return {std::min(a.r + b.r, 255), std::min(a.g + b.g, 255), std::min(a.b + b.b, 255)};
}

Rgb scaled(Rgb c, double f) {
    auto s = [f](int v) { return std::min(static_cast<int>(std::lround(v * f)), 255); };
    return {s(c.r), s(c.g), s(c.b)};
}

std::string describe(Rgb c) {
    std::ostringstream out;
    out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
    return out.str();
}

bool near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Expected colour of pixel (x, y), rows from the top; nullopt skips the pixel.
using Expectation = std::function<std::optional<Rgb>(int x, int y)>;

// The first pixel further than `tolerance` from its expectation, with a count, or "".
std::string mismatches(const Screenshot& got, const Expectation& expected, int tolerance) {
    int count = 0;
    std::string first;
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x) {
            std::optional<Rgb> want = expected(x, y);
            if (!want || near(got.at(x, y), *want, tolerance)) continue;
            if (count++ == 0)
                first = "at (" + std::to_string(x) + ", " + std::to_string(y) + ") got " +
                        describe(got.at(x, y)) + " expected " + describe(*want);
        }
    return count == 0 ? "" : first + " (" + std::to_string(count) + " pixels differ)";
}

// A nearest-filtered RGBA texture wrapped as a drawing-layer image with its handle
// at the top-left. The GL binding is put back so the layer's shadow stays true.
using Texel = std::array<uint8_t, 4>;
Image make_image(int width, int height, const std::function<Texel(int x, int y)>& texel) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Texel t = texel(x, y);
            pixels.insert(pixels.end(), t.begin(), t.end());
        }
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    Image image;
    glGenTextures(1, &image.texture);
    glBindTexture(GL_TEXTURE_2D, image.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    image.width = image.tex_width = width;
    image.height = image.tex_height = height;
    return image;
}

// Draws a full-screen picture opaque and returns the screen as drawn.
using Picture = std::function<Rgb(int x, int y)>;
Screenshot draw_frame(const Picture& picture) {
    Image image = make_image(W, H, [&](int x, int y) {
        Rgb c = picture(x, y);
        return Texel{static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g),
                     static_cast<uint8_t>(c.b), 255};
    });
    set_blend(SOLID);
    set_color(255, 255, 255);
    set_alpha(1);
    draw_image(&image, 0, 0, 0);
    return read_screen();
}

void fill_screen(Rgb c) {
    set_blend(SOLID);
    set_color(c.r, c.g, c.b);
    set_alpha(1);
    draw_rect(0, 0, W, H);
}

// Every pixel different from every other, and never black in blue.
Rgb distinct_pixel(int x, int y) {
    return {x & 255, y & 255, 100 + 20 * ((x >> 8) + 3 * (y >> 8))};
}

// 16-pixel cells, each its own colour.
Rgb checker_cell(int x, int y) {
    int cx = x / 16, cy = y / 16;
    return {cx * 6, cy * 8, (cx + cy) % 2 * 150 + 50};
}

// Smooth ramps, red left to right and green top to bottom.
Rgb gradient(int x, int y) {
    return {x * 255 / (W - 1), y * 255 / (H - 1), 128};
}

// Capture texture 1 as texels, rows from the bottom.
struct Texels {
    int width = 0;
    std::vector<uint8_t> rgb;
    Rgb at(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

Texels read_capture_texture() {
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, capture.capture_tex_1);
    Texels texels{capture.capture_tex_w, std::vector<uint8_t>(static_cast<size_t>(
                                             capture.capture_tex_w * capture.capture_tex_h * 3))};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.rgb.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return texels;
}

// The texels of a rectangle (x, y from the bottom) against a screenshot's pixels.
std::string texel_mismatches(const Texels& texels, int x0, int y0, int width, int height,
                             const Screenshot& shot) {
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x)
            if (texels.at(x, y) != shot.at(x, H - 1 - y))
                return "texel (" + std::to_string(x) + ", " + std::to_string(y) + ") holds " +
                       describe(texels.at(x, y)) + ", the frame had " +
                       describe(shot.at(x, H - 1 - y));
    return "";
}

}  // namespace

// ---------------------------------------------------------------- zoom blur

TEST(ZoomBlur, StillCopiesAddTheFrameFifteenTimesAtTheWeights) {
    open_test_screen();
    const Rgb left{100, 60, 200}, right{50, 240, 10};
    draw_frame([&](int x, int) { return x < W / 2 ? left : right; });
    zoom_blur(0.04f, 0.05f, 0.1f, 0, 0);
    // Each copy adds (4, 3, 20) on the left and (2, 12, 1) on the right.
    const Rgb left_after{160, 105, 255}, right_after{80, 255, 25};
    EXPECT_EQ(
        mismatches(
            read_screen(), [&](int x, int) { return x < W / 2 ? left_after : right_after; }, 1),
        "");
}

struct CopyCountCase {
    float z_step;
    int copies;
};

class ZoomBlurCopies : public ::testing::TestWithParam<CopyCountCase> {};

// Every drawn copy covers the screen centre and adds 2 there, so the centre
// counts the copies; those at or behind the near plane must not be drawn.
TEST_P(ZoomBlurCopies, OnlyCopiesInFrontOfTheNearPlaneAreDrawn) {
    open_test_screen();
    fill_screen({20, 20, 20});
    zoom_blur(0.1f, 0.1f, 0.1f, GetParam().z_step, 0);
    const int level = 20 + 2 * GetParam().copies;
    Screenshot shot = read_screen();
    for (auto [x, y] : {std::pair{320, 240}, {316, 236}, {323, 243}})
        EXPECT_TRUE(near(shot.at(x, y), {level, level, level}, 1))
            << describe(shot.at(x, y)) << " at " << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(Steps, ZoomBlurCopies,
                         ::testing::Values(CopyCountCase{0, 15}, CopyCountCase{0.08f, 12},
                                           CopyCountCase{0.1f, 9}, CopyCountCase{0.3f, 3},
                                           CopyCountCase{-0.2f, 15}));

TEST(ZoomBlur, NegativeStepLeavesTheBorderOutsideTheLargestCopy) {
    open_test_screen();
    Screenshot before = draw_frame(distinct_pixel);
    zoom_blur(0.1f, 0.1f, 0.1f, -0.2f, 0);
    Screenshot after = read_screen();
    // Copy 1 is seen at 1/1.2 of the screen: columns 53..586, rows 40..439.
    auto inside = [](int x, int y) { return x >= 53 && x <= 586 && y >= 40 && y <= 439; };
    EXPECT_EQ(mismatches(
                  after,
                  [&](int x, int y) -> std::optional<Rgb> {
                      if (inside(x, y)) return std::nullopt;
                      return before.at(x, y);
                  },
                  0),
              "");
    for (auto [x, y] : {std::pair{53, 240}, {586, 240}, {320, 40}, {320, 439}, {53, 40}})
        EXPECT_GT(after.at(x, y).b, before.at(x, y).b) << "no copy at " << x << ", " << y;
}

// A square right of the centre, steps shrinking away and quarter turns: copy k
// sits at k quarter turns counter-clockwise, at 1/(1 + 0.2k) of its distance.
TEST(ZoomBlur, CopiesTurnCounterClockwiseAndMoveFurtherStepByStep) {
    open_test_screen();
    fill_screen({0, 0, 0});
    set_color(200, 200, 200);
    draw_rect(392, 232, 16, 16);  // centred 80 pixels right of the screen centre
    zoom_blur(0.25f, 0.25f, 0.25f, -0.2f, 90);
    Screenshot shot = read_screen();
    const Rgb one_copy{50, 50, 50}, dark{0, 0, 0};
    struct Spot {
        int x, y;
        Rgb colour;
        const char* what;
    };
    const Spot spots[] = {
        {320, 240 - 67, one_copy, "copy 1, a quarter turn up, 66.7 pixels out"},
        {320 - 57, 240, one_copy, "copy 2, half a turn, 57.1 pixels out"},
        {320, 240 + 50, one_copy, "copy 3, three quarters round, 50 pixels out"},
        {320, 240 + 67, dark, "where a clockwise turn would put copy 1"},
        {320, 240 - 100, dark, "where a step towards the viewer would put copy 1"},
        {400, 240, {200, 200, 200}, "the square itself, copies 4, 8, 12 land nearer in"},
    };
    for (const Spot& s : spots)
        EXPECT_TRUE(near(shot.at(s.x, s.y), s.colour, 1))
            << s.what << ": " << describe(shot.at(s.x, s.y));
}

// ---------------------------------------------------------------- tile repeat

class TileRepeatCount : public ::testing::TestWithParam<int> {};

// Each tile pixel samples between texels of one 16-pixel cell, so every tile is an
// exact copy of the frame at 1/n.
TEST_P(TileRepeatCount, EveryTileShowsTheWholeFrameUprightAtOneNth) {
    const int n = GetParam();
    open_test_screen();
    Screenshot before = draw_frame(checker_cell);
    tile_repeat(n);
    const int tile_w = W / n, tile_h = H / n;
    EXPECT_EQ(mismatches(
                  read_screen(),
                  [&](int x, int y) -> std::optional<Rgb> {
                      return before.at(n * (x % tile_w), n * (y % tile_h));
                  },
                  0),
              "");
}

INSTANTIATE_TEST_SUITE_P(Counts, TileRepeatCount, ::testing::Values(1, 2, 4, 8));

TEST(TileRepeat, NoTilesForZeroOrNegativeCountsButTheFrameIsStillCaptured) {
    for (int n : {0, -3}) {
        open_test_screen();
        Screenshot before = draw_frame(distinct_pixel);
        tile_repeat(n);
        EXPECT_EQ(mismatches(
                      read_screen(), [&](int x, int y) { return before.at(x, y); }, 0),
                  "")
            << "n = " << n;
        EXPECT_EQ(texel_mismatches(read_capture_texture(), 0, 0, W, H, before), "") << "n = " << n;
    }
}

// With an XOR logic op, a pixel painted once with its own colour turns black; one
// left out or painted twice keeps the colour.
TEST(TileRepeat, ThirdsPaintEveryPixelExactlyOnce) {
    open_test_screen();
    const Rgb colour{90, 160, 230};
    fill_screen(colour);
    glEnable(GL_COLOR_LOGIC_OP);
    glLogicOp(GL_XOR);
    tile_repeat(3);
    glDisable(GL_COLOR_LOGIC_OP);
    EXPECT_EQ(mismatches(
                  read_screen(),
                  [](int, int) {
                      return Rgb{0, 0, 0};
                  },
                  0),
              "");
}

// ---------------------------------------------------------------- glow blur

struct GlowCase {
    Rgb clear;
};

class GlowBlurOnClearColour : public ::testing::TestWithParam<GlowCase> {};

// Shifted copies leave the outermost rows and columns with 5 of the 8 eighths and
// the corners with 3; the rest of a uniform frame keeps all eight.
TEST_P(GlowBlurOnClearColour, UniformFrameKeepsItsColourAddedToTheClearColour) {
    const Rgb clear = GetParam().clear;
    open_test_screen();
    set_cls_color(clear.r, clear.g, clear.b);
    const Rgb frame{40, 96, 248};
    const Rgb eighth{5, 12, 31};
    fill_screen(frame);
    glow_blur();
    EXPECT_EQ(mismatches(
                  read_screen(),
                  [&](int x, int y) {
                      int border_sides = (x == 0 || x == W - 1) + (y == 0 || y == H - 1);
                      int eighths = border_sides == 0 ? 8 : border_sides == 1 ? 5 : 3;
                      return saturating_add(clear, scaled(eighth, eighths));
                  },
                  1),
              "");
}

INSTANTIATE_TEST_SUITE_P(ClearColours, GlowBlurOnClearColour,
                         ::testing::Values(GlowCase{{0, 0, 0}}, GlowCase{{200, 100, 15}}));

// The eight passes sample the frame bilinearly 0.96 pixel across and 0.72 pixel
// up or down; at the edges of a rectangle that gives known fractions.
double glow_model(const Screenshot& frame, int x, int y_top, int channel) {
    auto value = [&](int tx, int ty_bottom) {
        tx = std::clamp(tx, 0, W - 1);
        ty_bottom = std::clamp(ty_bottom, 0, H - 1);
        Rgb c = frame.at(tx, H - 1 - ty_bottom);
        return channel == 0 ? c.r : channel == 1 ? c.g : c.b;
    };
    const double ax = 0.003 * W / 2, ay = 0.003 * H / 2;
    const double offsets[8][2] = {{0, ay},  {0, -ay},  {-ax, 0},  {ax, 0},
                                  {ax, ay}, {ax, -ay}, {-ax, ay}, {-ax, -ay}};
    double sum = 0;
    for (const auto& o : offsets) {
        double s = x + 0.5 - o[0] - 0.5, t = (H - 1 - y_top) + 0.5 - o[1] - 0.5;
        int i = static_cast<int>(std::floor(s)), j = static_cast<int>(std::floor(t));
        double fs = s - i, ft = t - j;
        sum += ((1 - fs) * (1 - ft) * value(i, j) + fs * (1 - ft) * value(i + 1, j) +
                (1 - fs) * ft * value(i, j + 1) + fs * ft * value(i + 1, j + 1)) /
               8;
    }
    return sum;
}

TEST(GlowBlur, EdgesSpreadByTheFractionalShiftsAndTheCaptureKeepsTheSharpFrame) {
    open_test_screen();
    fill_screen({0, 0, 0});
    set_color(200, 120, 240);
    draw_rect(200, 160, 240, 160);
    Screenshot before = read_screen();
    glow_blur();
    Screenshot after = read_screen();
    std::vector<std::pair<int, int>> spots;
    for (int d = -2; d <= 2; ++d) {
        spots.push_back({200 + d, 240});      // left edge
        spots.push_back({439 + d, 240});      // right edge
        spots.push_back({320, 160 + d});      // top edge
        spots.push_back({320, 319 + d});      // bottom edge
        spots.push_back({200 + d, 160 + d});  // top-left corner
    }
    for (auto [x, y] : spots) {
        Rgb got = after.at(x, y);
        Rgb want{static_cast<int>(std::lround(glow_model(before, x, y, 0))),
                 static_cast<int>(std::lround(glow_model(before, x, y, 1))),
                 static_cast<int>(std::lround(glow_model(before, x, y, 2)))};
        EXPECT_TRUE(near(got, want, 2)) << "at " << x << ", " << y << " got " << describe(got)
                                        << " expected " << describe(want);
    }
    EXPECT_EQ(texel_mismatches(read_capture_texture(), 0, 0, W, H, before), "");
}

// ---------------------------------------------------------------- thumbnail strip

// Quarters of the screen: top-left, top-right, bottom-left, bottom-right.
using Quarters = std::array<Rgb, 4>;
const Quarters FIRST_QUARTERS{{{200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {100, 100, 100}}};
const Quarters SECOND_QUARTERS{{{0, 150, 150}, {150, 0, 150}, {150, 150, 0}, {30, 60, 90}}};

void draw_quarters(const Quarters& q) {
    draw_frame([&](int x, int y) { return q[(y >= H / 2) * 2 + (x >= W / 2)]; });
}

// Thumbnail k at x = 0.6: columns 512 to 617.6, rows from the bottom 6 + 96k to
// 85.2 + 96k. Which quarter of the captured frame a pixel shows, if any; pixels
// within a pixel and a half of a quarter boundary mix two quarters and are skipped.
std::optional<int> thumbnail_quarter(int x, int y, bool& on_thumbnail) {
    const double left = 512, width = 105.6, height = 79.2;
    const double px = x + 0.5, py = H - 1 - y + 0.5;
    on_thumbnail = false;
    for (int k = 0; k < 5; ++k) {
        double bottom = 6 + 96 * k;
        if (px < left || px > left + width || py < bottom || py > bottom + height) continue;
        on_thumbnail = true;
        double fx = (px - left) / width, fy = (py - bottom) / height;
        if (std::abs(fx - 0.5) * width < 1.5 || std::abs(fy - 0.5) * height < 1.5)
            return std::nullopt;
        return (fy < 0.5) * 2 + (fx >= 0.5);
    }
    return std::nullopt;
}

TEST(ThumbStrip, FiveThumbnailsOfTheKeptCaptureInAColumn) {
    open_test_screen();
    draw_quarters(FIRST_QUARTERS);
    tile_repeat(1);  // captures the quarters
    cls();
    thumb_strip(0, 0, 1, 0.6f);
    EXPECT_EQ(mismatches(
                  read_screen(),
                  [](int x, int y) -> std::optional<Rgb> {
                      bool on_thumbnail = false;
                      std::optional<int> q = thumbnail_quarter(x, y, on_thumbnail);
                      if (!on_thumbnail) return Rgb{0, 0, 0};
                      if (!q) return std::nullopt;
                      return FIRST_QUARTERS[*q];
                  },
                  0),
              "");
    // The column's edges, spelled out.
    Screenshot shot = read_screen();
    EXPECT_EQ(shot.at(511, 300), (Rgb{0, 0, 0}));
    EXPECT_NE(shot.at(512, 300), (Rgb{0, 0, 0}));
    EXPECT_NE(shot.at(617, 300), (Rgb{0, 0, 0}));
    EXPECT_EQ(shot.at(618, 300), (Rgb{0, 0, 0}));
}

struct ThumbCase {
    int capture;
    int blend;
    float intensity;
    std::function<Rgb(Rgb shown, Rgb beneath)> expected;
};

class ThumbStripCall : public ::testing::TestWithParam<ThumbCase> {};

// The first quarters are captured, then the second drawn as the current frame.
TEST_P(ThumbStripCall, ShowsTheChosenCaptureBlendedAndScaled) {
    const ThumbCase& c = GetParam();
    open_test_screen();
    draw_quarters(FIRST_QUARTERS);
    tile_repeat(1);
    draw_quarters(SECOND_QUARTERS);
    thumb_strip(c.capture, c.blend, c.intensity, 0.6f);
    const Quarters& shown = c.capture == 1 ? SECOND_QUARTERS : FIRST_QUARTERS;
    Screenshot shot = read_screen();
    // Quarter centres of the middle thumbnail; the strip lies over the right half.
    const int xs[2] = {538, 591}, ys_from_bottom[2] = {251, 212};
    for (int q = 0; q < 4; ++q) {
        int x = xs[q % 2], y = H - 1 - ys_from_bottom[q / 2];
        Rgb beneath = SECOND_QUARTERS[(y >= H / 2) * 2 + 1];
        Rgb want = c.expected(shown[q], beneath);
        EXPECT_TRUE(near(shot.at(x, y), want, 1))
            << "quarter " << q << " got " << describe(shot.at(x, y)) << " expected "
            << describe(want);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ThumbStripCall,
    ::testing::Values(ThumbCase{1, 0, 1, [](Rgb s, Rgb) { return s; }},
                      ThumbCase{0, 0, 1, [](Rgb s, Rgb) { return s; }},
                      ThumbCase{2, 0, 1, [](Rgb s, Rgb) { return s; }},
                      ThumbCase{0, 0, 0.5f, [](Rgb s, Rgb) { return scaled(s, 0.5); }},
                      ThumbCase{0, 1, 0.5f,
                                [](Rgb s, Rgb b) { return saturating_add(b, scaled(s, 0.5)); }},
                      ThumbCase{0, 1, 1, [](Rgb s, Rgb b) { return saturating_add(b, s); }}));

// ---------------------------------------------------------------- quad mirror

struct MirrorCase {
    int blend;
    float intensity;
    int tolerance;
};

class QuadMirrorCall : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(QuadMirrorCall, EveryQuarterShowsTheTopLeftMirrored) {
    const MirrorCase& c = GetParam();
    open_test_screen();
    Screenshot before = draw_frame(distinct_pixel);
    quad_mirror(c.blend, c.intensity);
    EXPECT_EQ(mismatches(
                  read_screen(),
                  [&](int x, int y) {
                      int sx = x < W / 2 ? x : W - 1 - x;
                      int sy = y < H / 2 ? y : H - 1 - y;
                      Rgb mirrored = scaled(before.at(sx, sy), c.intensity);
                      return c.blend ? saturating_add(before.at(x, y), mirrored) : mirrored;
                  },
                  c.tolerance),
              "");
}

INSTANTIATE_TEST_SUITE_P(Calls, QuadMirrorCall,
                         ::testing::Values(MirrorCase{0, 1, 0}, MirrorCase{0, 0.5f, 1},
                                           MirrorCase{1, 1, 0}));

TEST(QuadMirror, BottomRightDrawingVanishesAndOnlyTheQuarterTexelsAreReplaced) {
    open_test_screen();
    Screenshot first = draw_frame(distinct_pixel);
    tile_repeat(1);  // fills capture texture 1 with the distinct frame
    fill_screen({0, 0, 0});
    set_color(255, 255, 255);
    draw_rect(400, 300, 100, 100);
    quad_mirror(0, 1);
    EXPECT_EQ(mismatches(
                  read_screen(),
                  [](int, int) {
                      return Rgb{0, 0, 0};
                  },
                  0),
              "");
    Texels texels = read_capture_texture();
    Screenshot black{W, H, std::vector<uint8_t>(W * H * 3, 0)};
    EXPECT_EQ(texel_mismatches(texels, 0, 0, W / 2, H / 2, black), "");
    EXPECT_EQ(texel_mismatches(texels, W / 2, 0, W / 2, H, first), "");
    EXPECT_EQ(texel_mismatches(texels, 0, H / 2, W / 2, H / 2, first), "");
}

// ---------------------------------------------------------------- pixelate

// Mosaic cell (i, j) of a size-60 call holds the frame sampled at the centre of
// the shrink square's pixel (i, j): texel ((i + 0.5) * 640 / 60, (j + 0.5) * 8).
Rgb mosaic_cell_of_gradient(int i, int j_from_bottom) {
    double x = (i + 0.5) * W / 60 - 0.5, y_bottom = (j_from_bottom + 0.5) * H / 60 - 0.5;
    double y_top = H - 1 - y_bottom;
    return {static_cast<int>(std::lround(x * 255 / (W - 1))),
            static_cast<int>(std::lround(y_top * 255 / (H - 1))), 128};
}

int longest_run_in_row(const Screenshot& shot, int y) {
    int longest = 1, run = 1;
    for (int x = 1; x < W; ++x) {
        run = shot.at(x, y) == shot.at(x - 1, y) ? run + 1 : 1;
        longest = std::max(longest, run);
    }
    return longest;
}

// Nearest and linear in turn: the filter is set on every call, not once.
TEST(Pixelate, NearestGivesHardCellsOfTheShrunkFrameAndLinearASmoothBlur) {
    for (int nearest : {1, 0, 1}) {
        open_test_screen();
        draw_frame(gradient);
        pixelate(60, nearest, 0, 1, 1, 1);
        Screenshot shot = read_screen();
        if (nearest == 1) {
            EXPECT_EQ(mismatches(
                          shot,
                          [](int x, int y) {
                              int i = (2 * x + 1) * 60 / (2 * W);
                              int j = (2 * (H - 1 - y) + 1) * 60 / (2 * H);
                              return mosaic_cell_of_gradient(i, j);
                          },
                          1),
                      "");
            // Cells are 10 or 11 pixels wide, 60 across.
            std::vector<int> widths{1};
            for (int x = 1; x < W; ++x)
                if (shot.at(x, 200) == shot.at(x - 1, 200))
                    ++widths.back();
                else
                    widths.push_back(1);
            EXPECT_EQ(widths.size(), 60u);
            for (int w : widths) EXPECT_TRUE(w == 10 || w == 11) << w;
        } else {
            EXPECT_LT(longest_run_in_row(shot, 200), 8);
            EXPECT_TRUE(near(shot.at(320, 200), gradient(320, 200), 3))
                << describe(shot.at(320, 200));
        }
    }
}

struct PixelateCase {
    const char* what;
    BlendMode mode;
    Rgb draw_colour;
    double alpha;
    int overlay;
    float r, g, b;
    Rgb expected;
    int tolerance;
};

class PixelateOnUniformFrame : public ::testing::TestWithParam<PixelateCase> {};

// Frame (120, 160, 200) over the clear colour (10, 20, 30). The shrink pass draws
// with the drawing layer's colour and alpha, under its alpha test.
TEST_P(PixelateOnUniformFrame, TintOverlayDrawingColourAndAlphaTest) {
    const PixelateCase& c = GetParam();
    open_test_screen();
    set_cls_color(10, 20, 30);
    fill_screen({120, 160, 200});
    set_blend(c.mode);
    set_color(c.draw_colour.r, c.draw_colour.g, c.draw_colour.b);
    set_alpha(c.alpha);
    pixelate(60, 1, c.overlay, c.r, c.g, c.b);
    EXPECT_EQ(mismatches(
                  read_screen(), [&](int, int) { return c.expected; }, c.tolerance),
              "")
        << c.what;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Calls, PixelateOnUniformFrame,
    ::testing::Values(
        //           what                              mode   drawing colour   alpha overlay tint r, g, b        expected        tol
        PixelateCase{"overlay adds the tinted mosaic", SOLID, {255, 255, 255}, 1,   1, 0.5f, 1, 0.25f, {180, 255, 250}, 1},
        PixelateCase{"no overlay replaces the frame",  SOLID, {255, 255, 255}, 1,   0, 0.5f, 1, 0.25f, {60, 160, 50},   1},
        PixelateCase{"only overlay 1 overlays",        SOLID, {255, 255, 255}, 1,   2, 0.5f, 1, 0.25f, {60, 160, 50},   1},
        PixelateCase{"drawing colour darkens",         SOLID, {200, 100, 50},  1,   0, 1,    1, 1,     {94, 63, 39},    1},
        PixelateCase{"MASK discards a faint shrink",   MASK,  {255, 255, 255}, 0.4, 0, 1,    1, 1,     {10, 20, 30},    0},
        PixelateCase{"faint shrink under overlay",     MASK,  {255, 255, 255}, 0.4, 1, 1,    1, 1,     {130, 180, 230}, 1},
        PixelateCase{"MASK passes alpha 0.6",          MASK,  {255, 255, 255}, 0.6, 0, 1,    1, 1,     {120, 160, 200}, 1},
        PixelateCase{"no alpha test outside MASK",     ALPHA, {255, 255, 255}, 0.4, 0, 1,    1, 1,     {120, 160, 200}, 1}));
// clang-format on

// Size 60.7 shrinks into 60.7 pixels and stretches 60.7 texels, but copies only
// 60: the last column (x >= 633) and row (y <= 5) of cells keep texels of the
// size-61 call before.
TEST(Pixelate, FractionalSizeRefreshesWholeTexelsOnly) {
    open_test_screen();
    const Rgb earlier{200, 40, 40}, later{30, 90, 160};
    fill_screen(earlier);
    set_color(255, 255, 255);
    pixelate(61, 1, 0, 1, 1, 1);
    fill_screen(later);
    set_color(255, 255, 255);
    pixelate(60.7f, 1, 0, 1, 1, 1);
    EXPECT_EQ(
        mismatches(
            read_screen(), [&](int x, int y) { return x >= 633 || y <= 5 ? earlier : later; }, 0),
        "");
}

// ---------------------------------------------------------------- capture texture sizes

TEST(CaptureTextures, SidesArePowersOfTwoFrom256To2048) {
    const std::pair<int, int> cases[] = {{200, 256},  {256, 256},   {257, 512}, {480, 512},
                                         {640, 1024}, {2048, 2048}, {2049, -1}};
    for (auto [side, expected] : cases) EXPECT_EQ(capture_texture_side(side), expected) << side;
}

// ---------------------------------------------------------------- fresh capture textures

namespace {

void fill_capture_textures(uint8_t value) {
    std::vector<uint8_t> texels(
        static_cast<size_t>(capture.capture_tex_w) * capture.capture_tex_h * 3, value);
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    for (GLuint texture : {capture.capture_tex_1, capture.capture_tex_2}) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, capture.capture_tex_w, capture.capture_tex_h,
                        GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

// An effect on a uniform frame right after start-up, with the capture textures
// as created, or first filled with `texel_value`.
Screenshot effect_on_fresh_start(const std::function<void()>& effect,
                                 std::optional<uint8_t> texel_value) {
    open_test_screen();
    if (texel_value) fill_capture_textures(*texel_value);
    fill_screen({100, 100, 100});
    set_color(255, 255, 255);
    effect();
    return read_screen();
}

}  // namespace

// Linear filtering wraps the pixelate stretch's left and bottom edge onto texels
// no copy writes, and shrunken zoom copies reach past the copied region at the
// right and top: on a fresh start those texels must be black, whatever the GPU
// memory held.
TEST(FreshCaptureTextures, UnwrittenTexelsSampleBlack) {
    const std::pair<const char*, std::function<void()>> effects[] = {
        {"pixelate", [] { pixelate(60, 0, 0, 1, 1, 1); }},
        {"zoom_blur", [] { zoom_blur(1, 1, 1, -0.2f, 0); }},
    };
    for (const auto& [name, effect] : effects) {
        Screenshot fresh = effect_on_fresh_start(effect, std::nullopt);
        Screenshot black = effect_on_fresh_start(effect, 0);
        Screenshot white = effect_on_fresh_start(effect, 255);
        EXPECT_EQ(mismatches(
                      fresh, [&](int x, int y) { return black.at(x, y); }, 0),
                  "")
            << name;
        // The edges do sample there, or this would show nothing.
        EXPECT_NE(mismatches(
                      white, [&](int x, int y) { return black.at(x, y); }, 0),
                  "")
            << name;
    }
}

// ---------------------------------------------------------------- drawing layer state

namespace {

// A sprite with colour and alpha ramps, so blend mode, alpha test, colour and the
// bound texture all show in how it draws.
Image make_sprite() {
    return make_image(32, 32, [](int x, int y) {
        return Texel{static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 8),
                     static_cast<uint8_t>(255 - x * 4), static_cast<uint8_t>((x + y) * 4)};
    });
}

// Draws with the drawing layer around an optional effect run on a black frame
// (which every effect leaves black), then the drawing the effect must not disturb.
Screenshot draw_around(BlendMode mode, const std::function<void()>& effect) {
    open_test_screen();
    Image sprite = make_sprite();
    set_blend(mode);
    set_color(230, 180, 120);
    set_alpha(0.75);
    draw_image(&sprite, -500, -500, 0);  // binds the sprite's texture
    draw_rect(-500, -500, 1, 1);         // texturing off
    if (effect) effect();
    set_blend(mode);
    draw_rect(300, 300, 20, 20);
    draw_image(&sprite, 100, 100, 0);
    draw_image(&sprite, 110, 108, 0);
    return read_screen();
}

}  // namespace

TEST(EffectFrame, DrawingLayerStateIsTheSameAfterEveryEffect) {
    const std::pair<const char*, std::function<void()>> effects[] = {
        {"zoom_blur", [] { zoom_blur(0.5f, 0.4f, 0.3f, 0.04f, 1.5f); }},
        {"tile_repeat", [] { tile_repeat(3); }},
        {"glow_blur", [] { glow_blur(); }},
        {"thumb_strip", [] { thumb_strip(1, 1, 0.5f, 0.6f); }},
        {"quad_mirror", [] { quad_mirror(1, 1); }},
        {"pixelate", [] { pixelate(30, 1, 1, 0.5f, 0.5f, 0.5f); }},
    };
    for (BlendMode mode : {MASK, SOLID, ALPHA, LIGHT}) {
        Screenshot reference = draw_around(mode, nullptr);
        for (const auto& [name, effect] : effects)
            EXPECT_EQ(
                mismatches(
                    draw_around(mode, effect), [&](int x, int y) { return reference.at(x, y); }, 0),
                "")
                << name << " under blend mode " << mode;
    }
}
