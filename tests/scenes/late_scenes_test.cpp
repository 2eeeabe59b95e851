// Scenes 21 to 28 and the closing loop: their state logic, frames of a short
// offscreen run, and one whole run at 60 frames per second.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "backends/offscreen/offscreen.h"
#include "demo_run.h"
#include "media/image_file.h"
#include "runtime/runtime.h"
#include "scenes/credits_block.h"
#include "scenes/field_seeding.h"
#include "scenes/rising_sprites.h"
#include "scenes/scenes.h"
#include "scenes/second_bar_fan.h"
#include "scenes/sine_ribbon.h"

namespace {

// The tables are large; keep them off the stack.
std::unique_ptr<DemoState> fresh_state() {
    return std::make_unique<DemoState>();
}

// The generator's draws from its starting state, for replaying what a routine drew.
std::vector<double> first_draws(int count, double limit) {
    rnd_reset();
    std::vector<double> draws;
    for (int i = 0; i < count; ++i) draws.push_back(rnd(limit));
    rnd_reset();
    return draws;
}

}  // namespace

// ---------------------------------------------------------------- state logic

TEST(FieldSeeding, DrawsThreeValuesPerParticleAndKeepsSpeedsAndSpins) {
    auto state = fresh_state();
    state->field_speed[7] = 33;
    state->field_spin[7] = 1234;
    // Only the scale differs between the three draws; replay them as fractions.
    std::vector<double> fractions = first_draws(3 * FIELD_COUNT + 1, 1.0);
    seed_field_tables(*state);
    for (int i : {1, 2, 3000, FIELD_COUNT}) {
        SCOPED_TRACE(i);
        size_t draw = 3 * static_cast<size_t>(i - 1);
        EXPECT_EQ(state->field_angle[i], static_cast<int32_t>(fractions[draw] * 360));
        EXPECT_EQ(state->field_radius[i], static_cast<int32_t>(fractions[draw + 2] * 600));
    }
    EXPECT_EQ(state->field_angle[0], 0);
    EXPECT_EQ(state->field_radius[0], 0);
    EXPECT_EQ(state->field_speed[7], 33);
    EXPECT_EQ(state->field_spin[7], 1234);
    // Exactly 18000 draws were made: the next one is the 18001st of the sequence.
    EXPECT_EQ(rnd(1.0), fractions[3 * FIELD_COUNT]);
}

TEST(SceneSetUps, LeaveTheDrawingStateTheFollowingScenesDrawWith) {
    // The set-ups in timeline order; after each, a white-on-black test square is
    // drawn with whatever blend, alpha and colour it left.
    struct Case {
        SceneSetup setup;
        Rgb square;
        int draws;  // generator draws the set-up makes
    };
    const Case cases[] = {
        {before_scene_21, {200, 200, 150}, 3 * FIELD_COUNT},
        {before_scene_23, {51, 51, 51}, 0},  // white at alpha 0.2 over black
        {before_scene_25, {255, 255, 255}, 0},
        {before_scene_26, {200, 200, 150}, 3 * FIELD_COUNT},
        {before_scene_27, {200, 200, 200}, 0},
    };
    open_test_screen();
    auto state = fresh_state();
    std::vector<double> draws = first_draws(6 * FIELD_COUNT + 1, 1.0);
    int made = 0;
    int x = 0;
    for (const Case& c : cases) {
        c.setup(*state);
        made += c.draws;
        draw_rect(x, 0, 10, 10);
        x += 20;
    }
    Screenshot shot = read_screen();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(shot.at(20 * static_cast<int>(i) + 5, 5), cases[i].square) << i;
    EXPECT_EQ(rnd(1.0), draws[made]);
    before_scene_28(*state);
    cls();
    EXPECT_EQ(read_screen().at(5, 5), (Rgb{10, 10, 10}));
}

TEST(SineRibbon, SquaresStayBetween65And415) {
    int32_t lowest = 1000, highest = -1000;
    for (float phase = 0; phase < 720; phase += 7.3f)
        for (int32_t t : {71000, 77777, 85999})
            for (int i = 1; i <= RIBBON_SQUARES; i += 3) {
                int32_t y = ribbon_square_y(phase, i, t);
                lowest = std::min(lowest, y);
                highest = std::max(highest, y);
            }
    EXPECT_GE(lowest, 65);
    EXPECT_LE(highest, 415);
    // The two swings (200 u and 150 v, halved) never peak together: at most
    // 100 |u| + 75 |v| = 125 from the middle, and the ribbon does get close.
    EXPECT_LE(lowest, 120);
    EXPECT_GE(highest, 360);
}

TEST(SineRibbon, CurvesAtChosenPhases) {
    struct Case {
        float phase;
        int i;
        int32_t t;
        int32_t y;
    };
    // Phase 0: the sine curve is flat at 240 and the cosine curve swings fully;
    // i div 3 = 1 and t = 79 put it at cos(180) = -1, y2 = 90.
    // Phase 90: the cosine curve is flat; i div 2 = 1 and t = 349 put the sine
    // curve at sin(100 + 350) = 1, y1 = 440.
    const Case cases[] = {{0, 3, 79, (240 + 90) / 2}, {90, 2, 349, (440 + 240) / 2}};
    for (const Case& c : cases) EXPECT_EQ(ribbon_square_y(c.phase, c.i, c.t), c.y) << c.phase;
    EXPECT_EQ(ribbon_square_x(1), 0);
    EXPECT_EQ(ribbon_square_x(RIBBON_SQUARES), 640);
}

TEST(SecondBarFan, FirstFrameOfScene23TurnsBarsFrom2To357) {
    auto state = fresh_state();
    state->pillar_phase = 3750;  // what scene 8 leaves
    auto bars = second_fan_bars(*state);
    EXPECT_EQ(state->late_frame, 1);
    EXPECT_EQ(bars.front().rotation, 2);
    EXPECT_EQ(bars.back().rotation, 357);
    EXPECT_EQ(bars.front().phase, static_cast<float>(3750 - 0.005));
    EXPECT_EQ(state->pillar_phase, bars.back().phase);
    // Single-precision steps near 3750 are shorter than 0.005.
    EXPECT_NEAR(3750 - state->pillar_phase, 72 * 0.00488, 0.002);
    for (int frame = 2; frame <= 10; ++frame) bars = second_fan_bars(*state);
    EXPECT_EQ(bars.front().rotation, 11);
    EXPECT_EQ(bars.back().rotation, 366);
}

TEST(RisingSprites, RespawnBelowHeight5Only) {
    struct Case {
        float height, speed;
        bool respawns;
    };
    const Case cases[] = {
        {9.99f, 5, true}, {10, 5, false}, {6, 1, false}, {5.5f, 1, true}, {2, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " - " << c.speed);
        auto state = fresh_state();
        state->sprite_height[0] = c.height;
        state->sprite_speed[0] = c.speed;
        state->sprite_base_x[0] = 100;
        std::vector<double> draws = first_draws(4, 1.0);
        SpritePlacement sprite = step_sprite(*state, 0);
        if (c.respawns) {
            // New base, one discarded draw, new speed: three draws.
            float base = static_cast<float>(draws[0] * 640);
            EXPECT_EQ(state->sprite_base_x[0], base);
            EXPECT_EQ(state->sprite_speed[0], static_cast<float>(1 + draws[2] * 4));
            EXPECT_EQ(sprite.y, 480);
            EXPECT_DOUBLE_EQ(sprite.scale, 2.4);
            EXPECT_FLOAT_EQ(sprite.x, base + 96);
            EXPECT_EQ(rnd(1.0), draws[3]);
        } else {
            float height = c.height - c.speed;
            EXPECT_EQ(sprite.y, height);
            EXPECT_DOUBLE_EQ(sprite.scale, height / 200.0);
            EXPECT_FLOAT_EQ(sprite.x, 100 + height / 5);
            EXPECT_EQ(rnd(1.0), draws[0]);  // nothing drawn
        }
    }
}

TEST(RisingSprites, AllFiftyStepEachFrameWithRotationContinuingTheFanCount) {
    struct Case {
        int fan_frames;
        int32_t rotation;  // in the first frame of scene 28
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 1}, {843, 422}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fan_frames);
        auto state = fresh_state();
        for (int frame = 0; frame < c.fan_frames; ++frame) second_fan_bars(*state);
        state->sprite_height.fill(300);
        state->sprite_speed.fill(2);
        auto sprites = step_rising_sprites(*state);
        for (const SpritePlacement& sprite : sprites) EXPECT_EQ(sprite.rotation, c.rotation);
        EXPECT_EQ(state->sprite_height.front(), 298);
        EXPECT_EQ(state->sprite_height.back(), 298);
        // One degree every second frame.
        sprites = step_rising_sprites(*state);
        EXPECT_EQ(sprites[0].rotation, (c.fan_frames + 2) / 2);
    }
}

TEST(CreditsBlock, SwayPositions) {
    struct Case {
        int32_t late_frame;
        int entry;
        float x;
    };
    const Case cases[] = {
        {0, 0, 250},                         // code, no phase offset
        {0, 1, 400 + 30 * 0.5877852523f},    // pic14, offset 36
        {270, 0, 280},                       // m = 90
        {272, 0, 280},                       // 272 div 3 is still 90
        {273, 0, 250 + 30 * 0.9998476952f},  // m = 91
        {810, 5, 430},                       // m = 270, offset 180
        {540, 9, 400 + 30 * 0.5877852523f},  // m = 180, offset 324
        {0, 2, 190 + 30 * 0.9510565163f},    // addcode, offset 72
    };
    for (const Case& c : cases)
        EXPECT_NEAR(credit_x(CREDITS[c.entry], c.late_frame), c.x, 1e-3)
            << c.late_frame << " " << c.entry;
}

// ------------------------------------------------------------- drawn frames

namespace {

int brightness(Rgb c) {
    return c.r + c.g + c.b;
}

int channel_diff(Rgb a, Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// How far a frame is from its mirror image about the screen's centre lines, over
// the given rows: mean channel difference, the share of pixel pairs that agree
// within `tolerance`, and for scale the mean difference between unrelated pixels
// (37 columns and 3 rows apart).
struct MirrorStats {
    double mean_diff = 0;
    double agreeing = 0;
    double unrelated_diff = 0;
    double mean_brightness = 0;
};

MirrorStats mirror_stats(const Screenshot& shot, const std::vector<int>& rows, int tolerance) {
    long pairs = 0, agree = 0, sum_diff = 0, sum_unrelated = 0, sum_bright = 0;
    auto compare = [&](Rgb a, Rgb b) {
        int d = channel_diff(a, b);
        ++pairs;
        sum_diff += d;
        if (d <= tolerance) ++agree;
    };
    for (int y : rows)
        for (int x = 2; x < 320; ++x) {
            compare(shot.at(x, y), shot.at(639 - x, y));
            compare(shot.at(x, y), shot.at(x, 479 - y));
            sum_unrelated += 2 * channel_diff(shot.at(x, y), shot.at(x + 37, y + 3));
            sum_bright += 2 * brightness(shot.at(x, y));
        }
    double n = static_cast<double>(pairs);
    return {sum_diff / n, agree / n, sum_unrelated / n, sum_bright / n};
}

std::vector<int> row_range(int from, int to) {
    std::vector<int> rows;
    for (int y = from; y <= to; ++y) rows.push_back(y);
    return rows;
}

ImageData picture(const std::string& stem) {
    ImageData image;
    std::string error;
    EXPECT_TRUE(decode_png("data/" + stem + ".png", image, error)) << error;
    return image;
}

Rgb picture_at(const ImageData& image, int x, int y) {
    const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2]};
}

// What a kept frame is: the first or the last frame of a scene, or the closing
// loop's first frame at or after 130 s.
enum class Kept { first, last, closing_130 };

class LateSceneFrames : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        DemoRunOptions options;
        // 12.5 frames per second: few frames, yet scene 21 lasts long enough for
        // the ribbon's zoom to swing back through zero (see the scene 21 test).
        options.fps_num = 25;
        options.fps_den = 2;
        options.stop_after = [](const FrameRecord& record) {
            return record.scene == CLOSING_LOOP && record.end_test_ms >= 130000;
        };
        // The records alone say which frames to keep; only those are then drawn,
        // each reached by a seek, which draws the very frame a full replay does
        // (seek_test).
        options.seek_ms = {PAST_THE_END_MS};
        DemoRun timeline = run_offscreen_demo(options);
        int previous_scene = 0;
        bool closing_kept = false;
        for (size_t i = 0; i < timeline.records.size(); ++i) {
            const FrameRecord& record = timeline.records[i];
            const int64_t frame = static_cast<int64_t>(i);
            bool first = record.scene != previous_scene;
            previous_scene = record.scene;
            if (record.scene < 21) continue;
            if (first) kept_[{record.scene, Kept::first}] = frame;
            if (record.last) kept_[{record.scene, Kept::last}] = frame;
            if (record.scene == CLOSING_LOOP && !closing_kept && record.end_test_ms >= 130000) {
                closing_kept = true;
                kept_[{record.scene, Kept::closing_130}] = frame;
            }
        }
        std::set<int64_t> frames;
        for (const auto& [key, frame] : kept_) frames.insert(frame);
        options.seek_ms.clear();
        for (int64_t frame : frames)
            options.seek_ms.push_back(static_cast<int32_t>(offscreen_frame_ms(frame, 25, 2)));
        options.keep = [frames](int64_t frame, const FrameRecord&) { return frames.count(frame) > 0; };
        run_ = new DemoRun(run_offscreen_demo(options));
        std::filesystem::create_directories(folder());
        for (const auto& [key, frame] : kept_)
            write_png(folder() + "/scene" + std::to_string(key.first) + "_" +
                          std::to_string(static_cast<int>(key.second)) + ".png",
                      run_->frames.at(frame));
    }
    static void TearDownTestSuite() {
        delete run_;
        run_ = nullptr;
    }
    static std::string folder() {
        const char* dir = std::getenv("LATE_SCENES_PNG_DIR");
        return dir ? dir : "/tmp/late_scenes";
    }
    static const Screenshot& frame(int scene, Kept which) {
        return run_->frames.at(kept_.at({scene, which}));
    }

    static DemoRun* run_;
    static std::map<std::pair<int, Kept>, int64_t> kept_;
};

DemoRun* LateSceneFrames::run_ = nullptr;
std::map<std::pair<int, Kept>, int64_t> LateSceneFrames::kept_;

}  // namespace

TEST_F(LateSceneFrames, Scene21FieldIsMirroredWhereTheRibbonCannotReach) {
    // The ribbon's phase grows by 12.8 degrees a frame, and the zoom after it has
    // step and turn sin(phase / 6) / 20: zero again after about 84 frames, then
    // negative, so its copies shrink towards the centre. In those frames the
    // ribbon and its copies stay within rows 65..415 (plus the squares' own size),
    // and the top and bottom 100 rows hold only the mirrored, glowed field.
    int64_t scene_frames = std::count_if(run_->records.begin(), run_->records.end(),
                                         [](const FrameRecord& r) { return r.scene == 21; });
    ASSERT_GE(scene_frames, 85);
    ASSERT_LE(scene_frames, 100);
    MirrorStats stats = mirror_stats(frame(21, Kept::last), row_range(2, 100), 10);
    EXPECT_GT(stats.mean_brightness, 100) << "the field is drawn there";
    // The zoom's small turn moves mirrored pixels apart by a fraction of a
    // pixel, so pairs agree closely but not exactly.
    EXPECT_GT(stats.agreeing, 0.99);
    EXPECT_LT(stats.mean_diff, 0.1 * stats.unrelated_diff);
}

TEST_F(LateSceneFrames, Scene24IsMirroredUnderItsGlowsButScene23IsNot) {
    // Only glows follow the mirror in scene 24; they blur symmetrically, apart
    // from the outermost pixels, which the rows and columns skip.
    std::vector<int> rows = row_range(2, 239);
    for (Kept which : {Kept::first, Kept::last}) {
        MirrorStats stats = mirror_stats(frame(24, which), rows, 2);
        EXPECT_GT(stats.mean_brightness, 30);
        EXPECT_GT(stats.agreeing, 0.999);
    }
    // The same fan and zoom without the mirror.
    MirrorStats unmirrored = mirror_stats(frame(23, Kept::last), rows, 2);
    EXPECT_LT(unmirrored.agreeing, 0.5);
    EXPECT_GT(unmirrored.mean_diff, 0.5 * unmirrored.unrelated_diff);
}

TEST_F(LateSceneFrames, Scene25ShowsPic11OpaqueUnderItsGlowAndZoom) {
    ImageData pic11 = picture("pic11");
    ASSERT_EQ(pic11.width, 640);
    ASSERT_EQ(pic11.height, 480);
    const Screenshot& shot = frame(25, Kept::last);
    // The glow keeps the picture's brightness and the zoom only adds: block by
    // block the frame is at least as bright as the picture itself.
    for (int by = 8; by < 472; by += 16)
        for (int bx = 8; bx < 632; bx += 16) {
            long drawn = 0, original = 0;
            for (int y = by; y < by + 8; ++y)
                for (int x = bx; x < bx + 8; ++x) {
                    drawn += brightness(shot.at(x, y));
                    original += brightness(picture_at(pic11, x, y));
                }
            ASSERT_GE(drawn, original - 64 * 3) << bx << "," << by;
        }
}

TEST_F(LateSceneFrames, Scene28ThumbnailColumnRepeatsOneOpaquePicture) {
    for (Kept which : {Kept::first, Kept::last}) {
        const Screenshot& shot = frame(28, which);
        // Thumbnail k (0 at the bottom) spans rows 394.8 - 96k .. 474 - 96k and
        // columns 512 .. 617.6; all five show the same capture.
        int differing = 0;
        for (int k = 1; k < 5; ++k)
            for (int y = 397; y <= 471; ++y)
                for (int x = 514; x <= 615; ++x)
                    if (channel_diff(shot.at(x, y), shot.at(x, y - 96 * k)) > 1) ++differing;
        EXPECT_EQ(differing, 0);
        // Not a flat fill: the capture shows the backdrop.
        int lowest = 765, highest = 0;
        for (int y = 397; y <= 471; ++y) {
            lowest = std::min(lowest, brightness(shot.at(560, y)));
            highest = std::max(highest, brightness(shot.at(560, y)));
        }
        EXPECT_GT(highest - lowest, 60);
    }
    // The thumbnails show the frame as pixelate captured it: the backdrop at 40 %
    // over the dark grey clear colour, tinted (200, 200, 200), and the faint
    // sprites; not the mosaic (another 39 %) nor the credits drawn later.
    ImageData pic23 = picture("pic23");
    double backdrop = 0, thumbnail = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            backdrop += 0.4 * 200 / 255 * brightness(picture_at(pic23, x, y)) + 0.6 * 30;
    backdrop /= 640 * 480;
    const Screenshot& shot = frame(28, Kept::last);
    for (int y = 397; y <= 471; ++y)
        for (int x = 514; x <= 615; ++x) thumbnail += brightness(shot.at(x, y));
    thumbnail /= 75 * 102;
    EXPECT_GT(thumbnail / backdrop, 1.0);
    EXPECT_LT(thumbnail / backdrop, 1.3);
}

TEST_F(LateSceneFrames, ClosingPictureAt130SecondsIsPresentBrightenedByMosaicAndZoom) {
    ImageData present = picture("present");
    ASSERT_EQ(present.width, 640);
    const Screenshot& shot = frame(CLOSING_LOOP, Kept::closing_130);
    long darker = 0, gain = 0, base = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // Every picture of these scenes is tinted by the drawing colour (200, 200, 200).
            Rgb plain = picture_at(present, x, y);
            Rgb original{plain.r * 200 / 255, plain.g * 200 / 255, plain.b * 200 / 255};
            Rgb drawn = shot.at(x, y);
            if (drawn.r < original.r - 1 || drawn.g < original.g - 1 || drawn.b < original.b - 1)
                ++darker;
            gain += brightness(drawn) - brightness(original);
            base += brightness(original);
        }
    // Drawn opaque, then only added to: never darker than the picture.
    EXPECT_EQ(darker, 0);
    // Half the mosaic, tinted once more, adds 0.5 x 200/255 = 0.39; then fifteen
    // 3 % zoom layers copy that brighter frame: 0.45 x 1.39 = 0.63. About 1.0 in
    // all, less where channels saturate.
    double relative_gain = static_cast<double>(gain) / base;
    EXPECT_GT(relative_gain, 0.7);
    EXPECT_LT(relative_gain, 1.1);
}
