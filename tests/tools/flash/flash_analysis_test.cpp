// The flash analysis fed frames made here, no GL: 640 x 480 pictures that
// alternate, ramp or change in part of the picture, at 60 frames/s, some with
// their pixels reaching the new level on different frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "flash_count.h"
#include "flash_report.h"
#include "frame_events.h"

namespace {

constexpr int WIDTH = 640, HEIGHT = 480, FPS = 60;

struct Colour {
    uint8_t r, g, b;
};
constexpr Colour BLACK{0, 0, 0}, WHITE{255, 255, 255}, RED{255, 0, 0}, BLUE{0, 0, 255};
// Mid grey of about the red's luminance (0.212 against 0.213).
constexpr Colour GREY{127, 127, 127};

struct Rect {
    int x0, y0, x1, y1;  // [x0, x1) x [y0, y1)
};

using Picture = std::vector<uint8_t>;

Picture picture(Colour background, const std::vector<Rect>& rects = {}, Colour inside = {}) {
    Picture p(static_cast<size_t>(WIDTH) * HEIGHT * 3);
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            bool in = std::any_of(rects.begin(), rects.end(), [&](const Rect& r) {
                return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
            });
            Colour c = in ? inside : background;
            uint8_t* out = p.data() + (static_cast<size_t>(y) * WIDTH + x) * 3;
            out[0] = c.r, out[1] = c.g, out[2] = c.b;
        }
    return p;
}

Picture grey(uint8_t level) {
    return picture({level, level, level});
}

FlashCounts analyse(int frames, const std::function<const Picture&(int)>& frame_at) {
    FrameEventFinder finder(WIDTH, HEIGHT, FPS, 1);
    for (int f = 0; f < frames; ++f) finder.add_frame(frame_at(f).data());
    return count_flashes(finder.finish(), window_frames(FPS, 1));
}

// Each frame painted pixel by pixel: colour(x, y, frame).
FlashCounts painted(int frames, const std::function<Colour(int, int, int)>& colour) {
    Picture p(static_cast<size_t>(WIDTH) * HEIGHT * 3);
    return analyse(frames, [&](int f) -> const Picture& {
        uint8_t* out = p.data();
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x, out += 3) {
                Colour c = colour(x, y, f);
                out[0] = c.r, out[1] = c.g, out[2] = c.b;
            }
        return p;
    });
}

// `a` and `b` in turn, each for half a period of `hz`, for `seconds`.
FlashCounts alternate(const Picture& a, const Picture& b, double hz, double seconds) {
    return analyse(static_cast<int>(seconds * FPS), [&](int f) -> const Picture& {
        return static_cast<int>(f * 2 * hz / FPS) % 2 ? b : a;
    });
}

int most(const std::vector<uint8_t>& per_window) {
    return *std::max_element(per_window.begin(), per_window.end());
}

bool fails(const FlashCounts& counts, FlashKind kind) {
    return std::any_of(counts.intervals.begin(), counts.intervals.end(),
                       [kind](const FailingInterval& i) { return i.kind == kind; });
}

// --- alternations ----------------------------------------------------------

struct AlternationCase {
    std::string name;
    std::function<Picture()> a, b;
    double hz;
    bool general_fails, red_fails;
};

void PrintTo(const AlternationCase& c, std::ostream* out) {
    *out << c.name;
}

class Alternation : public ::testing::TestWithParam<AlternationCase> {};

TEST_P(Alternation, FailsWhereTheThresholdsSay) {
    const AlternationCase& c = GetParam();
    FlashCounts counts = alternate(c.a(), c.b(), c.hz, 1.5);
    EXPECT_EQ(fails(counts, FlashKind::general), c.general_fails);
    EXPECT_EQ(fails(counts, FlashKind::red), c.red_fails);
}

// Bars at the two edges of one field window: together 27 columns each hold
// 8640 pixels, over the quarter's 8520; shifted by one, 8480 under it.
std::vector<Rect> edge_bars(int field_x, int field_y, int width) {
    return {{field_x, field_y, field_x + width, field_y + 160},
            {field_x + 213 - width, field_y, field_x + 213, field_y + 160}};
}

std::vector<AlternationCase> alternation_cases() {
    auto solid = [](Colour c) { return [c] { return picture(c); }; };
    auto in = [](std::vector<Rect> rects, Colour c) {
        return [rects, c] { return picture(BLACK, rects, c); };
    };
    auto level = [](uint8_t l) { return [l] { return grey(l); }; };
    return {
        {"black_white_5hz", solid(BLACK), solid(WHITE), 5, true, false},
        {"black_white_1_5hz", solid(BLACK), solid(WHITE), 1.5, false, false},
        {"square_90_5hz", solid(BLACK), in({{300, 200, 390, 290}}, WHITE), 5, false, false},
        {"rect_300x200_5hz", solid(BLACK), in({{100, 100, 400, 300}}, WHITE), 5, true, false},
        // Luminance 0.30 and 0.35, then 0.30 and 0.42.
        {"luminance_0_05_10hz", level(149), level(160), 10, false, false},
        {"luminance_0_12_10hz", level(149), level(174), 10, true, false},
        // Darker image 0.85, then 0.75, against white.
        {"darker_above_0_8", level(236), solid(WHITE), 5, false, false},
        {"darker_below_0_8", level(226), solid(WHITE), 5, true, false},
        {"grey_red_5hz", solid(GREY), solid(RED), 5, false, true},
        // Blue is far from black's (white point) chromaticity, but neither is red.
        {"black_blue_5hz", solid(BLACK), solid(BLUE), 5, false, false},
        {"corner_top_left_27", solid(BLACK), in(edge_bars(0, 0, 27), WHITE), 5, true, false},
        {"corner_top_left_26", solid(BLACK), in(edge_bars(0, 0, 26), WHITE), 5, false, false},
        {"corner_bottom_right_27", solid(BLACK), in(edge_bars(427, 320, 27), WHITE), 5, true,
         false},
        {"corner_bottom_right_26", solid(BLACK), in(edge_bars(427, 320, 26), WHITE), 5, false,
         false},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, Alternation, ::testing::ValuesIn(alternation_cases()),
                         [](const auto& info) { return info.param.name; });

// --- change spread over frames ----------------------------------------------

// Lit in the second half of each 5 Hz period, `lag` frames behind frame 0.
bool lit_5hz(int frame, int lag) {
    return frame >= lag && (frame - lag) / 6 % 2 == 1;
}

bool inside(int x, int y, const Rect& r) {
    return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
}

struct SpreadCase {
    std::string name;
    int frames;
    std::function<Colour(int, int, int)> colour;  // (x, y, frame)
    int most_flashes;                             // in a second, general
};

void PrintTo(const SpreadCase& c, std::ostream* out) {
    *out << c.name;
}

class SpreadChange : public ::testing::TestWithParam<SpreadCase> {};

// What counts is the area changing together: a flash whose pixels reach their
// level a frame or two apart is as many flashes as one that lands at once.
TEST_P(SpreadChange, CountsTheAreaChangingTogether) {
    const SpreadCase& c = GetParam();
    FlashCounts counts = painted(c.frames, c.colour);
    EXPECT_EQ(most(counts.general), c.most_flashes);
    EXPECT_EQ(fails(counts, FlashKind::general), c.most_flashes > MOST_FLASHES_ALLOWED);
    EXPECT_FALSE(fails(counts, FlashKind::red));
}

std::vector<SpreadCase> spread_cases() {
    std::vector<SpreadCase> cases;
    // The whole picture at 5 Hz in n interleaved column groups, each a frame
    // behind the one before: five groups or more are each under a quarter of
    // any field.
    for (int n = 1; n <= 6; ++n)
        cases.push_back({"groups_" + std::to_string(n), 120,
                         [n](int x, int, int f) { return lit_5hz(f, x % n) ? WHITE : BLACK; }, 5});
    // Halves of a square, the right one a frame behind: the halves of the
    // 200 x 80 square (8000 pixels each) are under a field's quarter of 8520,
    // the square over; the 90 x 90 square (8100) is under it whole.
    auto halves = [](Rect r) {
        return [r](int x, int y, int f) {
            int lag = x < (r.x0 + r.x1) / 2 ? 0 : 1;
            return inside(x, y, r) && lit_5hz(f, lag) ? WHITE : BLACK;
        };
    };
    cases.push_back({"halves_200x80", 120, halves({220, 200, 420, 280}), 5});
    cases.push_back({"halves_90x90", 120, halves({275, 195, 365, 285}), 0});
    // A 150 x 150 square at 5 Hz after the grey background around it lit up
    // once: the background's area must not hide the square's later changes.
    const Rect square{245, 165, 395, 315};
    cases.push_back({"square_150_after_background_lit", 120,
                     [square](int x, int y, int f) {
                         if (inside(x, y, square)) return lit_5hz(f, 20) ? WHITE : BLACK;
                         return f >= 10 ? GREY : BLACK;
                     },
                     5});
    // One cut: the left half brightens, the right half darkens a frame later.
    cases.push_back({"single_cut", 90,
                     [](int x, int, int f) {
                         bool white = x < WIDTH / 2 ? f >= 30 : f < 31;
                         return white ? WHITE : BLACK;
                     },
                     1});
    // One-frame white blips, three a second.
    cases.push_back(
        {"blips_3_a_second", 120, [](int, int, int f) { return f % 20 == 10 ? WHITE : BLACK; }, 3});
    // Wide bands at both sides change once; half a second later a 40 x 40
    // square between them flashes at 5 Hz. A field holds the square with
    // either band, but the bands' change is long over.
    cases.push_back({"small_square_after_bands_changed", 150,
                     [](int x, int y, int f) {
                         if (inside(x, y, {300, 220, 340, 260}))
                             return lit_5hz(f, 40) ? WHITE : BLACK;
                         if (x < 200) return f >= 10 ? WHITE : BLACK;
                         if (x >= 440) return f >= 10 ? BLACK : WHITE;
                         return BLACK;
                     },
                     0});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, SpreadChange, ::testing::ValuesIn(spread_cases()),
                         [](const auto& info) { return info.param.name; });

// --- transitions and flashes -------------------------------------------------

// A transition runs between a valley and a peak however many frames it takes:
// a ramp of three big steps up and down is one flash, ramps of three steps
// under 0.1 each (luminance 0.30, 0.34, 0.38, 0.42), five times a second, are
// five flashes, and black to white and back over 40 frames each, twice, is
// one flash in any second.
TEST(Flashes, ARampIsOneTransitionHoweverManyFramesItTakes) {
    const std::vector<uint8_t> big_steps = {0, 0, 0, 120, 190, 255, 255, 190, 120, 0, 0, 0};
    std::vector<uint8_t> small_steps;
    for (int period = 0; period < 8; ++period)
        small_steps.insert(small_steps.end(),
                           {149, 149, 149, 158, 166, 174, 174, 174, 174, 166, 158, 149});
    std::vector<uint8_t> slow(3, 0);
    for (int period = 0; period < 2; ++period) {
        for (int step = 1; step <= 40; ++step) slow.push_back(uint8_t(step * 255 / 40));
        for (int step = 39; step >= 0; --step) slow.push_back(uint8_t(step * 255 / 40));
    }
    for (const auto& [levels, flashes] :
         {std::pair(big_steps, 1), std::pair(small_steps, 5), std::pair(slow, 1)}) {
        std::vector<Picture> frames;
        for (uint8_t l : levels) frames.push_back(grey(l));
        FlashCounts counts = analyse(static_cast<int>(frames.size()),
                                     [&](int f) -> const Picture& { return frames[f]; });
        EXPECT_EQ(most(counts.general), flashes) << levels.size() << " frames";
    }
}

// A transition on each listed frame, black and white in turn: the second is
// 60 frames, so eight transitions from first to last over 59 frames are four
// flashes in it, and over 60 frames at most seven of them are.
TEST(Flashes, SevenTransitionsInASecondPassAndEightFail) {
    const std::vector<std::pair<std::vector<int>, int>> cases = {
        {{10, 17, 24, 31, 38, 45, 52}, 3},
        {{10, 18, 26, 35, 43, 52, 60, 69}, 4},
        {{10, 18, 26, 35, 43, 52, 60, 70}, 3},
    };
    Picture black = picture(BLACK), white = picture(WHITE);
    for (const auto& test_case : cases) {
        const std::vector<int>& frames = test_case.first;
        const int flashes = test_case.second;
        SCOPED_TRACE(::testing::PrintToString(frames));
        FlashCounts counts = analyse(100, [&](int f) -> const Picture& {
            auto done = std::count_if(frames.begin(), frames.end(), [f](int t) { return t <= f; });
            return done % 2 ? white : black;
        });
        EXPECT_EQ(most(counts.general), flashes);
        EXPECT_EQ(fails(counts, FlashKind::general), flashes > 3);
    }
}

// Two halves of a 100 x 100 square (each under a quarter of a field, together
// over) ramp up and down over three frames, five times a second. One half
// passes 0.1 on the first step and creeps on (luminance 0.15, 0.20, 0.22), the
// other only on the last (0.04, 0.08, 0.12); both complete at the top,
// together, and fail.
TEST(Flashes, TransitionsCompleteWhereTheirRampsEnd) {
    const uint8_t early[] = {0, 108, 124, 129}, late[] = {0, 56, 80, 97};
    const int steps[] = {0, 0, 0, 1, 2, 3, 3, 3, 3, 2, 1, 0};
    std::vector<Picture> frames;
    for (int step : steps) {
        Picture p = picture(BLACK, {{200, 200, 300, 250}}, {early[step], early[step], early[step]});
        Picture q = picture(BLACK, {{200, 250, 300, 300}}, {late[step], late[step], late[step]});
        for (size_t i = 0; i < p.size(); ++i) p[i] = std::max(p[i], q[i]);
        frames.push_back(std::move(p));
    }
    FlashCounts counts = analyse(90, [&](int f) -> const Picture& { return frames[f % 12]; });
    EXPECT_TRUE(fails(counts, FlashKind::general));
}

// A burst from 1 s to 2 s in still black: the interval runs from the first
// transition's frame to the last's, and a second burst after a still second
// is an interval of its own.
TEST(Flashes, FailingIntervalsRunFromFirstToLastTransition) {
    Picture black = picture(BLACK), white = picture(WHITE);
    auto burst = [](int f, int from) {
        return f >= from && f < from + 60 && (f - from) / 6 % 2 == 0;
    };
    FlashCounts counts = analyse(300, [&](int f) -> const Picture& {
        return burst(f, 60) || burst(f, 200) ? white : black;
    });
    ASSERT_EQ(counts.intervals.size(), 2u);
    EXPECT_EQ(counts.intervals[0].first_frame, 60);
    EXPECT_EQ(counts.intervals[0].last_frame, 114);
    EXPECT_EQ(counts.intervals[1].first_frame, 200);
    EXPECT_EQ(counts.intervals[1].last_frame, 254);
    EXPECT_EQ(counts.intervals[0].most_flashes, 5);
    EXPECT_FLOAT_EQ(counts.intervals[0].largest_share, 1.0f);
}

// --- the warning -------------------------------------------------------------

RateResult failing_at(std::vector<std::pair<int64_t, int64_t>> frames) {
    RateResult rate;
    for (auto [first, last] : frames)
        rate.counts.intervals.push_back({FlashKind::general, first, last, 4, 0.5f});
    return rate;
}

TEST(Warning, NamesTheFailingStretchesInWholeSecondsMergingShortGaps) {
    EXPECT_EQ(flash_warning({failing_at({})}), "");
    // 10.5-11.2 s and 14-15 s are under 5 s apart, 21-21.3 s over; 70-71 s
    // fails at the other rate.
    std::string warning = flash_warning(
        {failing_at({{630, 672}, {840, 899}, {1260, 1279}}), failing_at({{4200, 4259}})});
    EXPECT_NE(warning.find("flashing lights"), std::string::npos) << warning;
    EXPECT_NE(warning.find("around 0:10-0:15, 0:21-0:22 and 1:10-1:11)"), std::string::npos)
        << warning;
}

}  // namespace
