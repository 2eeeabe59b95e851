// Dimmed flashing lights as the viewer gets them, offscreen at 60 frames/s
// (where a dimmed picture is the mean of six frames): plain pictures outside
// the dimmed spans, dimmed ones inside that a seek or a jump lands on exactly
// as a run from the start shows them, a fade when the viewer turns it on or
// off, and the music untouched.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/demo.h"
#include "app/flash_stretches.h"
#include "demo_run.h"
#include "runtime/dim_flashes.h"
#include "runtime/runtime.h"

namespace {

constexpr int64_t FPS = 60;

int64_t frame_at(int32_t ms) {
    return (int64_t{ms} * FPS + 999) / 1000;
}

int32_t frame_ms(int64_t frame) {
    return static_cast<int32_t>(frame * 1000 / FPS);
}

double mean_difference(const Screenshot& a, const Screenshot& b) {
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(a.rgb[i] - b.rgb[i]);
    return a.rgb.empty() ? 0 : sum / static_cast<double>(a.rgb.size());
}

// The dimmed spans as [first, last] ms of any strength, from the schedule itself.
std::vector<std::pair<int32_t, int32_t>> dimmed_spans() {
    dim_flashes_over(FLASH_STRETCHES);
    std::vector<std::pair<int32_t, int32_t>> spans;
    for (int32_t ms = 0; ms < 160000; ++ms) {
        if (dim_strength_at(ms) <= 0) continue;
        if (spans.empty() || spans.back().second != ms - 1)
            spans.push_back({ms, ms});
        else
            spans.back().second = ms;
    }
    return spans;
}

// The frames shown at (or first after) each time, reached by the seek.
std::map<int64_t, Screenshot> stills(const std::vector<int32_t>& times_ms, bool dimmed) {
    set_dim_flashes(dimmed);
    DemoRunOptions options;
    options.seek_ms = times_ms;
    options.keep = [](int64_t, const FrameRecord&) { return true; };
    const int64_t last = frame_at(times_ms.back());
    options.stop_after = [&](const FrameRecord& record) { return frame_at(record.drawn_ms) >= last; };
    DemoRun run = run_offscreen_demo(options);
    set_dim_flashes(false);
    EXPECT_EQ(run.status, 0);
    return std::move(run.frames);
}

struct Shown {
    int32_t drawn_ms;
    Screenshot picture;
};

// Every picture shown, with the reading it was drawn with, until `count`.
struct PictureLog {
    std::vector<Shown> shown;
    size_t count = 0;
    bool fresh = false;

    OffscreenConfig config(std::vector<ScriptedCommand> commands) {
        OffscreenConfig config;
        config.fps_num = FPS;
        config.commands = std::move(commands);
        config.on_frame = [this](int64_t, const uint8_t* rgb, int w, int h) {
            shown.push_back({-1, {w, h, {rgb, rgb + static_cast<size_t>(w) * h * 3}}});
            fresh = true;
            if (shown.size() == count) offscreen_reschedule_keys({{offscreen_frame_index(), KEY_ESCAPE}});
        };
        return config;
    }
    FrameObserver observer() {
        return [this](const FrameRecord& record) {
            if (fresh) shown.back().drawn_ms = record.drawn_ms;
            fresh = false;
        };
    }
};

// A run from the start, dimmed, every frame kept from `first` to `last`.
std::map<int64_t, Screenshot> from_the_start(int64_t first, int64_t last) {
    set_dim_flashes(true);
    DemoRunOptions options;
    options.keep = [&](int64_t frame, const FrameRecord&) { return frame >= first; };
    options.stop_after = [&](const FrameRecord& record) { return frame_at(record.drawn_ms) >= last; };
    DemoRun run = run_offscreen_demo(options);
    set_dim_flashes(false);
    EXPECT_EQ(run.status, 0);
    return std::move(run.frames);
}

}  // namespace

// The spans are the committed report's failing intervals with their margins,
// and outside them not a pixel changes; inside, the picture is dimmed.
TEST(DimFlashes, OutsideTheDimmedSpansEveryPictureIsThePlainRuns) {
    const auto spans = dimmed_spans();
    ASSERT_FALSE(spans.empty());
    int32_t earliest = INT32_MAX, latest = 0;
    for (const FlashStretch& s : FLASH_STRETCHES) {
        earliest = std::min(earliest, s.from_ms);
        latest = std::max(latest, s.to_ms);
    }
    EXPECT_EQ(spans.front().first, earliest - DIM_MARGIN_MS + 1);
    EXPECT_EQ(spans.back().second, latest + DIM_MARGIN_MS - 1);
    std::vector<int32_t> outside = {10000, 158000}, inside;
    for (auto [first, last] : spans) {
        outside.insert(outside.end(), {first - 40, frame_ms(frame_at(first) - 1), last + 1, last + 400});
        inside.insert(inside.end(), {first + DIM_RAMP_MS + 200, (first + last) / 2});
    }
    std::vector<int32_t> times = outside;
    times.insert(times.end(), inside.begin(), inside.end());
    std::sort(times.begin(), times.end());
    const auto plain = stills(times, false), dimmed = stills(times, true);
    for (int32_t ms : outside) {
        const int64_t frame = frame_at(ms);
        ASSERT_TRUE(plain.count(frame) && dimmed.count(frame)) << ms << " ms";
        EXPECT_EQ(differing_pixels(plain.at(frame), dimmed.at(frame)), 0) << "frame " << frame;
    }
    for (int32_t ms : inside) {
        const int64_t frame = frame_at(ms);
        ASSERT_TRUE(plain.count(frame) && dimmed.count(frame)) << ms << " ms";
        const double difference = mean_difference(plain.at(frame), dimmed.at(frame));
        std::printf("frame %lld (%d ms): dimmed differs from plain by %.2f on average\n",
                    (long long)frame, ms, difference);
        EXPECT_GT(difference, 1.0) << "frame " << frame << " is not dimmed";
    }
}

// Frames 1320 to 1380 (22 to 23 s), dimmed at full strength: a start time and
// a jump while playing land on the picture a run from the start shows there,
// and so does every frame after.
TEST(DimFlashes, AStartTimeAndAJumpShowWhatARunFromTheStartShows) {
    const int64_t landing = 1320, last = 1380;
    const auto reference = from_the_start(landing - 10, last);
    ASSERT_EQ(reference.size(), static_cast<size_t>(last - landing + 11));

    for (bool jump : {false, true}) {
        SCOPED_TRACE(jump ? "a jump while playing" : "a start time");
        set_dim_flashes(true);
        PictureLog log;
        const size_t before = jump ? 5 : 0;
        log.count = before + static_cast<size_t>(last - landing + 1);
        std::vector<ScriptedCommand> commands;
        // The fraction whose time is the landing frame's: 22 s of 159.
        if (jump) commands.push_back({5, {TransportKind::jump_to_fraction, 22000.0 / 159000}});
        offscreen_configure(log.config(commands));
        rnd_reset();
        std::vector<int32_t> seek;
        if (!jump) seek.push_back(frame_ms(landing));
        ASSERT_EQ(run_demo(log.observer(), seek, true), 0);
        set_dim_flashes(false);
        ASSERT_EQ(log.shown.size(), log.count);
        for (size_t i = before; i < log.shown.size(); ++i) {
            const int64_t frame = frame_at(log.shown[i].drawn_ms);
            ASSERT_EQ(frame, landing + static_cast<int64_t>(i - before));
            EXPECT_EQ(differing_pixels(log.shown[i].picture, reference.at(frame)), 0)
                << "frame " << frame;
        }
    }
}

// Turned on at 30 s, the dimming fades in over a second; turned off, it fades
// out, and the pictures are the plain ones again.
TEST(DimFlashes, TheKeyFadesItInAndOut) {
    const int64_t on_at = 1800, off_at = 1900, last = 2000;
    PictureLog plain, toggled;
    for (PictureLog* log : {&plain, &toggled}) {
        log->count = static_cast<size_t>(last - on_at + 1);
        std::vector<ScriptedCommand> commands;
        if (log == &toggled) {
            commands.push_back({1, {TransportKind::toggle_dim_flashes}});
            commands.push_back({off_at - on_at + 1, {TransportKind::toggle_dim_flashes}});
        }
        offscreen_configure(log->config(commands));
        rnd_reset();
        ASSERT_EQ(run_demo(log->observer(), {frame_ms(on_at)}, true), 0);
        ASSERT_EQ(log->shown.size(), log->count);
    }
    EXPECT_FALSE(dim_flashes_on());
    std::vector<double> differences;
    for (size_t i = 0; i < plain.shown.size(); ++i)
        differences.push_back(mean_difference(plain.shown[i].picture, toggled.shown[i].picture));
    EXPECT_EQ(differences[0], 0) << "the picture before the key";
    // Half way into the fade, less than at its end; a second on, the plain picture.
    EXPECT_GT(differences[30], 0.5);
    EXPECT_LT(differences[30], differences[60]);
    EXPECT_GT(differences[off_at - on_at + 30], 0.5);
    for (int64_t frame = off_at + 61; frame <= last; ++frame)
        EXPECT_EQ(differences[frame - on_at], 0) << "frame " << frame << " after the fade out";
}

// The dimming draws more frames in a seek; the music must not notice.
TEST(DimFlashes, TheMusicIsThePlainRuns) {
    std::vector<std::vector<OffscreenSound>> logs;
    for (bool dimmed : {false, true}) {
        set_dim_flashes(dimmed);
        PictureLog log;
        log.count = 30;
        offscreen_configure(log.config({{10, {TransportKind::jump_to_fraction, 0.6}},
                                        {20, {TransportKind::toggle_pause}},
                                        {25, {TransportKind::toggle_pause}}}));
        rnd_reset();
        ASSERT_EQ(run_demo(log.observer(), {frame_ms(1800)}, true), 0);
        logs.push_back(offscreen_sound_log());
        set_dim_flashes(false);
    }
    ASSERT_EQ(logs[0].size(), logs[1].size());
    for (size_t i = 0; i < logs[0].size(); ++i) {
        EXPECT_EQ(logs[0][i].kind, logs[1][i].kind) << "request " << i;
        EXPECT_EQ(logs[0][i].clock_ms, logs[1][i].clock_ms) << "request " << i;
        EXPECT_EQ(logs[0][i].positions, logs[1][i].positions) << "request " << i;
    }
}
