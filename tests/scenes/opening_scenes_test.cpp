// Scenes 1-12: the turning pictures and the particle burst, first as state
// logic, then as frames a viewer would see.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/startup.h"
#include "demo_run.h"
#include "media/image_file.h"
#include "runtime/runtime.h"
#include "scenes/demo_state.h"
#include "scenes/particle_burst.h"
#include "scenes/turning_pictures.h"

namespace {

// ---------------------------------------------------------------------------
// The particle step, on a one- or two-particle burst.

struct Spark {
    int32_t angle, radius, speed, spin;
};

struct StepCase {
    const char* what;
    Spark before;
    Spark after;
    int32_t x, y;  // offsets from the centre after the step
};

void place(DemoState& state, int i, const Spark& s) {
    state.burst_angle[i] = s.angle;
    state.burst_radius[i] = s.radius;
    state.burst_speed[i] = s.speed;
    state.burst_spin[i] = s.spin;
}

TEST(ParticleStep, GrowsTruncatesAndTurns) {
    // The sway starts at 0, so after the step it adds 100 sin(0.0001 deg) = 0.00017 to x.
    const StepCase cases[] = {
        {"speed 7 adds nothing", {0, 100, 6, 89}, {0, 100, 7, 90}, 100, 0},
        {"speed 8 adds one pixel", {0, 100, 7, 89}, {0, 101, 8, 90}, 101, 0},
        {"speed 16 adds two pixels", {0, 100, 15, 89}, {0, 102, 16, 90}, 102, 0},
        {"radius 600 stays", {0, 599, 7, 89}, {0, 600, 8, 90}, 600, 0},
        // sin 157 * 4 = 1.56, cos 157 * 4 = -3.68: toward zero, not down.
        {"offsets truncated toward zero", {156, 4, 0, 0}, {156, 4, 1, 1}, 1, -3},
        // sin 270 * 4 + 0.00017 = -3.9998 is drawn 3 pixels left, not 4.
        {"negative x truncated toward zero", {268, 4, 0, 1}, {268, 4, 1, 2}, -3, 0},
        // 300 + 1001 = 1301 degrees, i.e. 221: sin = -0.656, cos = -0.755.
        {"spin keeps counting past a turn", {300, 500, 0, 1000}, {300, 500, 1, 1001}, -328, -377},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto state = std::make_unique<DemoState>();
        place(*state, 1, c.before);
        int drawn = 0;
        step_particles(burst_tables(*state), 1, state->sway_phase, [&](int i) {
            EXPECT_EQ(i, 1);
            ++drawn;
        });
        EXPECT_EQ(drawn, 1);
        EXPECT_EQ(state->burst_angle[1], c.after.angle);
        EXPECT_EQ(state->burst_radius[1], c.after.radius);
        EXPECT_EQ(state->burst_speed[1], c.after.speed);
        EXPECT_EQ(state->burst_spin[1], c.after.spin);
        EXPECT_EQ(state->burst_x[1], c.x);
        EXPECT_EQ(state->burst_y[1], c.y);
    }
}

TEST(ParticleStep, RespawnsPast600WithThreeDrawsAndKeepsSpin) {
    rnd_reset();
    const int32_t angle = static_cast<int32_t>(rnd(360));
    const int32_t radius = static_cast<int32_t>(rnd(40));
    const int32_t speed = static_cast<int32_t>(rnd(40));
    const double next_draw = rnd(1);

    rnd_reset();
    auto state = std::make_unique<DemoState>();
    place(*state, 1, {10, 600, 7, 41});  // speed 8 takes the radius to 601
    step_particles(burst_tables(*state), 1, state->sway_phase, [](int) {});
    EXPECT_EQ(state->burst_angle[1], angle);
    EXPECT_EQ(state->burst_radius[1], radius);
    EXPECT_EQ(state->burst_speed[1], speed);
    EXPECT_EQ(state->burst_spin[1], 42);
    EXPECT_EQ(rnd(1), next_draw) << "a respawn takes exactly three draws";
}

TEST(ParticleStep, EachSparkIsDrawnBeforeTheNextIsStepped) {
    auto state = std::make_unique<DemoState>();
    place(*state, 1, {0, 10, 0, 0});
    place(*state, 2, {0, 10, 0, 0});
    std::vector<int32_t> second_spin_when_drawn;
    step_particles(burst_tables(*state), 2, state->sway_phase,
                   [&](int) { second_spin_when_drawn.push_back(state->burst_spin[2]); });
    EXPECT_EQ(second_spin_when_drawn, (std::vector<int32_t>{0, 1}));
}

TEST(SwayPhase, WrapsOnlyAbove360) {
    struct Case {
        float before, after;
    } cases[] = {
        {0.0f, 0.0001f},
        {359.9999f, 360.0f},  // lands on 360 exactly and stays
        {360.0f, 0.0f},       // 360.0001 is above 360
        {359.0f, 359.0001f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        auto state = std::make_unique<DemoState>();
        state->sway_phase = c.before;
        step_particles(burst_tables(*state), 1, state->sway_phase, [](int) {});
        EXPECT_EQ(state->sway_phase, c.after);
    }
}

TEST(SwayPhase, PushesTheSparkByTheAdvancedPhase) {
    // 100 sin(30.00005) = 50.00008, where the phase before the step would give 49.99992.
    auto state = std::make_unique<DemoState>();
    state->sway_phase = 29.99995f;
    place(*state, 1, {0, 0, 0, 0});
    step_particles(burst_tables(*state), 1, state->sway_phase, [](int) {});
    EXPECT_EQ(state->burst_x[1], 50);
}

// ---------------------------------------------------------------------------
// Seeding and the sliding overlays.

TEST(BurstSetUp, SeedsAngleAndRadiusAroundADiscardedDraw) {
    rnd_reset();
    std::vector<double> draws;
    for (int i = 0; i < 3 * BURST_COUNT + 1; ++i) draws.push_back(rnd(1));

    rnd_reset();
    auto state = std::make_unique<DemoState>();
    before_scene_9(*state);
    for (int i = 1; i <= BURST_COUNT; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(state->burst_angle[i], static_cast<int32_t>(draws[3 * (i - 1)] * 360));
        EXPECT_EQ(state->burst_radius[i], static_cast<int32_t>(draws[3 * (i - 1) + 2] * 600));
        EXPECT_EQ(state->burst_speed[i], 0);
        EXPECT_EQ(state->burst_spin[i], 0);
    }
    EXPECT_EQ(rnd(1), draws.back());
    EXPECT_EQ(state->slide_x, -80);
}

// Runs the slide steps of `frames` frames of `scene`; returns the overlay's places.
std::vector<OverlayPlace> slide_frames(DemoState& state, int scene, int frames) {
    std::vector<OverlayPlace> places;
    for (int i = 0; i < frames; ++i) {
        advance_overlay_slide(state, scene);
        places.push_back(place_overlay(state, scene));
    }
    return places;
}

TEST(OverlaySlide, Scene9SlidesInFromTheLeftAndStopsAtTheCentre) {
    auto state = std::make_unique<DemoState>();
    before_scene_9(*state);
    std::vector<OverlayPlace> places = slide_frames(*state, 9, 120);
    for (int frame = 1; frame <= 120; ++frame) {
        SCOPED_TRACE(frame);
        int32_t x = frame <= 79 ? -80 + 5 * frame : 320;
        EXPECT_EQ(places[frame - 1], (OverlayPlace{x, 240}));
    }
}

TEST(OverlaySlide, Scene11SlidesUpFromBelowAndStopsAtTheCentre) {
    auto state = std::make_unique<DemoState>();
    before_scene_11(*state);
    std::vector<OverlayPlace> places = slide_frames(*state, 11, 100);
    for (int frame = 1; frame <= 100; ++frame) {
        SCOPED_TRACE(frame);
        int32_t y = frame <= 59 ? 300 - frame : 240;
        EXPECT_EQ(places[frame - 1], (OverlayPlace{320, y}));
    }
}

TEST(OverlaySlide, ScenesAfterAnUnfinishedSlideDrawAtTheCentre) {
    auto state = std::make_unique<DemoState>();
    before_scene_9(*state);
    slide_frames(*state, 9, 10);  // a short scene 9 leaves the slide at -30
    for (OverlayPlace p : slide_frames(*state, 10, 3)) EXPECT_EQ(p, (OverlayPlace{320, 240}));
    before_scene_11(*state);
    slide_frames(*state, 11, 10);
    for (OverlayPlace p : slide_frames(*state, 12, 3)) EXPECT_EQ(p, (OverlayPlace{320, 240}));
    EXPECT_EQ(state->slide_x, -30) << "only scene 9 moves the first slide";
    EXPECT_EQ(state->slide_y, 290) << "only scene 11 moves the second slide";
}

// ---------------------------------------------------------------------------
// The turning picture's pose.

TEST(TurningPose, FollowsTheClock) {
    struct Case {
        int32_t t, divisor;
        float pillar_phase, rotation, size;
    } cases[] = {
        // Below t = 5 the picture is upside down at its own size.
        {0, 5, 0, 180, 1},
        {4, 5, 0, 180, 1},
        // Swing sine at 324 / 20 = 16.2 degrees; size sine at 270 / 2 = 135 degrees.
        {1620, 5, 324, 230.218399f, 1.5303301f},
        // The quarter-faster swing of scenes 5-8: 9000 div 4 = 2250, sine of 112.5;
        // the size's sine at 1500 / 2 = 750 degrees, i.e. 30.
        {9000, 4, 2250, 346.298316f, 1.375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        TurningPose pose = turning_pose(c.t, c.divisor);
        EXPECT_EQ(pose.pillar_phase, c.pillar_phase);
        EXPECT_NEAR(pose.rotation, c.rotation, 1e-4);
        EXPECT_NEAR(pose.size, c.size, 1e-6);
    }
}

// ---------------------------------------------------------------------------
// Single frames of the turning picture bodies on a black screen, with the
// demo's pictures.

// Pixels where green clearly leads both red and blue: on black, only the green
// low-resolution overlay gives them (the pictures and zoom tints never do).
int green_leading(const Screenshot& shot) {
    int green = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            Rgb p = shot.at(x, y);
            if (p.g > p.r + 20 && p.g > p.b + 20) ++green;
        }
    return green;
}

class TurningBodies : public ::testing::Test {
  protected:
    void SetUp() override {
        offscreen_configure({});
        rnd_reset();
        state_ = std::make_unique<DemoState>();
        ASSERT_EQ(start_up_for_test(*state_), 0);
    }
    void TearDown() override { end_graphics(); }

    Screenshot draw_on_black(int scene, int32_t t) {
        set_cls_color(0, 0, 0);
        cls();
        turning_picture_frame(*state_, scene, t);
        return read_screen();
    }

    std::unique_ptr<DemoState> state_;
};

TEST_F(TurningBodies, GreenOverlayFromScene5On) {
    for (int32_t t : {0, 9000}) {  // sizes 1 and 1.375: enough picture for a halo
        for (int scene = 1; scene <= 8; ++scene) {
            SCOPED_TRACE(::testing::Message() << "scene " << scene << " at " << t);
            int green = green_leading(draw_on_black(scene, t));
            if (scene >= 5)
                EXPECT_GT(green, 100);
            else
                EXPECT_EQ(green, 0);
        }
    }
}

TEST_F(TurningBodies, Scenes1To4SetBlendAndAlphaAndScenes5To8UseWhatTheyLeft) {
    for (int scene : {1, 4, 5, 8}) {
        SCOPED_TRACE(scene);
        set_blend(MASK);
        set_alpha(0.9);
        Screenshot after_solid_state = draw_on_black(scene, 2000);
        set_blend(ALPHA);
        set_alpha(0.1);
        Screenshot after_faint_state = draw_on_black(scene, 2000);
        if (scene <= 4) {
            EXPECT_TRUE(after_faint_state.rgb == after_solid_state.rgb);
        } else {
            // A faint picture: far fewer lit pixels than the solid one.
            auto lit = [](const Screenshot& s) {
                int n = 0;
                for (size_t i = 0; i < s.rgb.size(); i += 3)
                    if (s.rgb[i] + s.rgb[i + 1] + s.rgb[i + 2] > 60) ++n;
                return n;
            };
            EXPECT_LT(lit(after_faint_state), lit(after_solid_state) / 2);
        }
    }
}

// ---------------------------------------------------------------------------
// A run of scenes 1-12 on a state the test owns.

TEST(OpeningRun, PillarPhaseKeepsScene8sLastReadingAndTheFrameCountRunsOn) {
    OffscreenConfig config;
    config.fps_num = 2;
    offscreen_configure(config);
    rnd_reset();
    auto state = std::make_unique<DemoState>();
    ASSERT_EQ(start_up_for_test(*state), 0);

    int32_t last_scene_8_reading = -1;
    int burst_frames = 0;
    run_timeline(*state, [&](const FrameRecord& record) {
        if (record.scene == 8) last_scene_8_reading = record.end_test_ms;  // form A: top of frame
        if (record.scene >= 9 && record.scene <= 12) ++burst_frames;
        if (record.scene == 12 && record.last)
            offscreen_reschedule_keys({{offscreen_frame_index(), KEY_ESCAPE}});
    });
    end_graphics();

    ASSERT_GE(last_scene_8_reading, 15000);
    EXPECT_EQ(state->pillar_phase, static_cast<float>(last_scene_8_reading / 4));
    EXPECT_GE(state->pillar_phase, 3750);
    EXPECT_EQ(state->burst_frame, burst_frames);
}

// ---------------------------------------------------------------------------
// Frames of scenes 1-12 as a viewer sees them.

const char* const FRAME_DIR_VARIABLE = "AFTERGLOW_FRAME_DIR";

struct Frame {
    int scene;
    int nth;  // 1 for the scene's first frame
    Screenshot shot;
};

class OpeningFrames : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        frames_ = new std::vector<Frame>;
        DemoRunOptions options;
        options.fps_num = 2;
        options.keep = [](int64_t, const FrameRecord& r) { return r.scene <= 12; };
        options.stop_after = [](const FrameRecord& r) { return r.scene == 12 && r.last; };
        DemoRun run = run_offscreen_demo(options);
        int scene = 0, nth = 0;
        for (size_t i = 0; i < run.records.size(); ++i) {
            const FrameRecord& r = run.records[i];
            nth = r.scene == scene ? nth + 1 : 1;
            scene = r.scene;
            frames_->push_back({r.scene, nth, std::move(run.frames[static_cast<int64_t>(i)])});
        }
        if (const char* dir = std::getenv(FRAME_DIR_VARIABLE))
            for (const Frame& f : *frames_)
                write_png(std::string(dir) + "/scene" + std::to_string(f.scene) + "_" +
                              std::to_string(f.nth) + ".png",
                          f.shot);
    }
    static void TearDownTestSuite() {
        delete frames_;
        frames_ = nullptr;
    }
    static std::vector<const Frame*> of_scene(int scene) {
        std::vector<const Frame*> found;
        for (const Frame& f : *frames_)
            if (f.scene == scene) found.push_back(&f);
        return found;
    }
    static std::vector<Frame>* frames_;
};
std::vector<Frame>* OpeningFrames::frames_ = nullptr;

ImageData picture(const std::string& stem) {
    ImageData data;
    std::string error;
    EXPECT_TRUE(decode_png("data/" + stem + ".png", data, error)) << error;
    return data;
}

bool solid(const ImageData& pic, int u, int v) {
    const uint8_t* p = &pic.rgba[(static_cast<size_t>(v) * pic.width + u) * 4];
    // Keyed pictures lose their pure black; pictures with alpha keep what passes the mask test.
    return pic.has_alpha ? p[3] >= 160 : (p[0] | p[1] | p[2]) != 0;
}

// The share of the picture's solid texels shown unchanged with its centre at (cx, cy).
double overlay_match(const Screenshot& shot, const ImageData& pic, int cx, int cy) {
    int shown = 0, matching = 0;
    for (int v = 0; v < pic.height; ++v)
        for (int u = 0; u < pic.width; ++u) {
            int x = cx - pic.width / 2 + u, y = cy - pic.height / 2 + v;
            if (x < 0 || y < 0 || x >= shot.width || y >= shot.height || !solid(pic, u, v))
                continue;
            const uint8_t* p = &pic.rgba[(static_cast<size_t>(v) * pic.width + u) * 4];
            Rgb s = shot.at(x, y);
            ++shown;
            if (std::abs(s.r - p[0]) <= 1 && std::abs(s.g - p[1]) <= 1 && std::abs(s.b - p[2]) <= 1)
                ++matching;
        }
    return shown == 0 ? 0.0 : static_cast<double>(matching) / shown;
}

double correlation(const std::vector<double>& a, const std::vector<double>& b) {
    double n = static_cast<double>(a.size()), ma = 0, mb = 0;
    for (size_t i = 0; i < a.size(); ++i) ma += a[i] / n, mb += b[i] / n;
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

// How well the screen's green channel follows the picture centred on the screen,
// turned by `turn` degrees (0 or 180) and scaled by `scale`.
double likeness(const Screenshot& shot, const ImageData& pic, int turn, double scale) {
    std::vector<double> screen, texels;
    double flip = turn == 180 ? -1 : 1;
    for (int v = 0; v < pic.height; ++v)
        for (int u = 0; u < pic.width; ++u) {
            const uint8_t* p = &pic.rgba[(static_cast<size_t>(v) * pic.width + u) * 4];
            if (p[3] < 200) continue;
            double dx = (u + 0.5 - pic.width / 2.0) * scale * flip;
            double dy = (v + 0.5 - pic.height / 2.0) * scale * flip;
            screen.push_back(shot.at(static_cast<int>(std::floor(320 + dx)),
                                     static_cast<int>(std::floor(240 + dy)))
                                 .g);
            texels.push_back(p[1]);
        }
    return correlation(screen, texels);
}

// The share of pixels equal (within 2 per channel) to the pixel one period away.
double repeats_every(const Screenshot& shot, int dx, int dy) {
    int same = 0, total = 0;
    for (int y = 8; y + dy < shot.height - 8; ++y)
        for (int x = 8; x + dx < shot.width - 8; ++x) {
            Rgb a = shot.at(x, y), b = shot.at(x + dx, y + dy);
            ++total;
            if (std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2)
                ++same;
        }
    return static_cast<double>(same) / total;
}

// The n of the n x n tiling a frame shows (4, 3 or 2), or 0 for none. A 480 / n
// row period is exact for all three; 640 / 3 is not whole, so 3 x 3 is judged by rows.
int tile_grid(const Screenshot& shot) {
    for (int n : {4, 3, 2}) {
        bool rows = repeats_every(shot, 0, 480 / n) > 0.99;
        bool columns = 640 % n != 0 || repeats_every(shot, 640 / n, 0) > 0.99;
        if (rows && columns) return n;
    }
    return 0;
}

TEST_F(OpeningFrames, Scene1StartsUpsideDownAtItsOwnSizeOverOrange) {
    const Screenshot& first = frames_->front().shot;
    ASSERT_EQ(frames_->front().scene, 1);
    ImageData pic01 = picture("pic01");
    // Glow and zoom saturate much of the picture, so the likeness is partial; what
    // matters is that the upside-down, own-size reading wins clearly.
    double upside_down = likeness(first, pic01, 180, 1.0);
    EXPECT_GT(upside_down, 0.35);
    EXPECT_GT(upside_down, likeness(first, pic01, 0, 1.0) + 0.15);
    EXPECT_GT(upside_down, likeness(first, pic01, 180, 0.85) + 0.15);
    EXPECT_GT(upside_down, likeness(first, pic01, 180, 1.15) + 0.15);
    // The orange clear colour, brightened by the glow and the zoom copies.
    for (Rgb corner : {first.at(2, 2), first.at(637, 2), first.at(2, 477), first.at(637, 477)}) {
        EXPECT_EQ(corner.r, 255);
        EXPECT_GT(corner.r, corner.b + 100);
    }
}

TEST_F(OpeningFrames, Scene2RepeatsExactlyInTwoByTwo) {
    std::vector<const Frame*> scene2 = of_scene(2);
    ASSERT_FALSE(scene2.empty());
    const Screenshot& shot = scene2.back()->shot;
    int differing = 0, varied = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            Rgb p = shot.at(x, y);
            if (!(p == shot.at(x + 320, y) && p == shot.at(x, y + 240) &&
                  p == shot.at(x + 320, y + 240)))
                ++differing;
            if (!(p == shot.at(0, 0))) ++varied;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(varied, 320 * 240 / 4) << "each tile shows the turning picture";
}

TEST_F(OpeningFrames, TilingGrowsAndShrinksAndScene5DrawsOneFrame) {
    // Scene 5 ends on the same second as scene 4, so its first frame is its last.
    ASSERT_EQ(of_scene(5).size(), 1u);
    const int grid_of_scene[] = {0, 0, 2, 3, 4, 4, 3, 2, 0};
    for (const Frame& f : *frames_) {
        if (f.scene > 8) break;
        SCOPED_TRACE(::testing::Message() << "scene " << f.scene << " frame " << f.nth);
        EXPECT_EQ(tile_grid(f.shot), grid_of_scene[f.scene]);
    }
}

TEST_F(OpeningFrames, OverlaysSlideInAndStayCentred) {
    ImageData pic04 = picture("pic04"), pic05 = picture("pic05");
    struct Expected {
        int scene;
        const ImageData* overlay;
        OverlayPlace (*at)(int nth);
    } scenes[] = {
        {9, &pic04,
         [](int nth) {
             return OverlayPlace{-80 + 5 * nth, 240};
         }},
        {10, &pic04,
         [](int) {
             return OverlayPlace{320, 240};
         }},
        {11, &pic05,
         [](int nth) {
             return OverlayPlace{320, 300 - nth};
         }},
        {12, &pic05,
         [](int) {
             return OverlayPlace{320, 240};
         }},
    };
    for (const Expected& e : scenes) {
        std::vector<const Frame*> frames = of_scene(e.scene);
        ASSERT_FALSE(frames.empty());
        for (const Frame* f : frames) {
            SCOPED_TRACE(::testing::Message() << "scene " << e.scene << " frame " << f->nth);
            OverlayPlace p = e.at(f->nth);
            EXPECT_GT(overlay_match(f->shot, *e.overlay, p.x, p.y), 0.98);
            // Five pixels off the picture no longer lines up with itself.
            EXPECT_LT(overlay_match(f->shot, *e.overlay, p.x - 5, p.y - 3), 0.5);
        }
    }
}

}  // namespace
