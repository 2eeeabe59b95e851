// The viewer's controls on the offscreen back end, whose clock follows the
// frames: every frame shown after a pause, jump, step or loop must be the
// frame an uninterrupted run shows at the same index.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/demo.h"
#include "backends/offscreen/offscreen.h"
#include "demo_run.h"
#include "runtime/runtime.h"

namespace {

constexpr int64_t FPS = 10;

struct Shown {
    int64_t frame;
    Screenshot picture;
};

struct ControlledRun {
    int status = -1;
    std::vector<Shown> shown;
    std::vector<FrameRecord> records;
    OffscreenPlay music;
    OffscreenTransport transport;
};

// Runs the demo with scripted commands until `shown_limit` pictures have been
// shown, then Escape.
ControlledRun run_with_commands(const std::vector<ScriptedCommand>& commands, size_t shown_limit,
                                bool looping = false, int64_t fps = FPS) {
    ControlledRun run;
    OffscreenConfig config;
    config.fps_num = fps;
    config.commands = commands;
    config.on_frame = [&run, shown_limit](int64_t frame, const uint8_t* rgb, int w, int h) {
        run.shown.push_back(
            {frame, Screenshot{w, h, std::vector<uint8_t>(rgb, rgb + size_t(w) * h * 3)}});
        if (run.shown.size() == shown_limit)
            offscreen_reschedule_keys({{offscreen_frame_index(), KEY_ESCAPE}});
    };
    offscreen_configure(config);
    rnd_reset();
    auto observe = [&run](const FrameRecord& record) { run.records.push_back(record); };
    run.status = run_demo(observe, {}, false, looping);
    run.music = offscreen_last_play();
    run.transport = offscreen_transport();
    return run;
}

// An uninterrupted run keeping the frames with the given indices.
DemoRun reference_run(const std::set<int64_t>& wanted) {
    DemoRunOptions options;
    options.fps_num = FPS;
    options.keep = [&wanted](int64_t frame, const FrameRecord&) { return wanted.count(frame) > 0; };
    const int64_t last = *wanted.rbegin();
    options.stop_after = [last, count = int64_t{0}](const FrameRecord&) mutable {
        return count++ >= last;
    };
    DemoRun run = run_offscreen_demo(options);
    EXPECT_EQ(run.status, 0);
    return run;
}

ScriptedCommand at(int64_t presented, TransportKind kind, double value = 0) {
    return {presented, {kind, value}};
}

}  // namespace

TEST(Playback, EveryFrameShownAroundPausesJumpsAndStepsIsTheUninterruptedFrame) {
    using enum TransportKind;
    // Counts are pictures presented so far, the paused picture's repeats included.
    const std::vector<ScriptedCommand> script{
        at(120, toggle_pause),        // on frame 119 (11.9 s)
        at(122, jump_by_ms, -5000),   // 6.9 s: frame 69, back before anything surveyed
        at(124, step_forward),        // 70
        at(127, jump_by_ms, 5000),    // 12.0 s: 120, never run by the grid so far
        at(129, step_back),           // 119
        at(130, step_back),           // 118
        at(133, toggle_pause),        // resume: 119, 120, ...
        at(150, next_scene),          // scene 9 begins
        at(160, previous_scene),      // scene 8 begins
        at(170, jump_to_fraction, 0.1),  // 15.9 s: frame 159
        // 45 s, whose soft mosaic shows texels scene 8's mosaic wrote at 13 s:
        // the replay must begin that far back, on black textures.
        at(180, jump_to_fraction, 45000.0 / 159000),
        at(183, toggle_pause),
        at(185, step_back),
        at(187, step_forward),
        at(188, toggle_pause),
    };
    ControlledRun run = run_with_commands(script, 200);
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.shown.size(), 200u);

    // Where each stretch of consecutive frames begins: the uninterrupted start,
    // then what each command showed (the pause's repeats are not shown frames).
    std::vector<int64_t> order, stretch_starts;
    for (const Shown& shown : run.shown) {
        if (order.empty() || shown.frame != order.back() + 1) stretch_starts.push_back(shown.frame);
        order.push_back(shown.frame);
    }
    const std::vector<int64_t> expected{0,    // played to 119, paused
                                        69,   // 5 s back, a step forward to 70
                                        120,  // 5 s forward
                                        119,  // a step back
                                        118,  // and another, then resumed
                                        151,  // the next scene (9) begins
                                        121,  // the previous (8) begins
                                        159,  // a tenth of the timeline
                                        450,  // 45 s, played to 452, paused
                                        451}; // a step back, a step forward, resumed
    EXPECT_EQ(stretch_starts, expected);

    std::set<int64_t> wanted(order.begin(), order.end());
    DemoRun uninterrupted = reference_run(wanted);
    std::map<int64_t, Screenshot>& reference = uninterrupted.frames;
    for (size_t i = 0; i < run.shown.size(); ++i) {
        const Shown& shown = run.shown[i];
        ASSERT_TRUE(reference.count(shown.frame)) << "frame " << shown.frame;
        EXPECT_EQ(differing_pixels(shown.picture, reference[shown.frame]), 0)
            << "picture " << i << " (frame " << shown.frame << ")";
    }
    EXPECT_GT(run.transport.presented_again, 0) << "the paused picture was never shown again";

    // Resumed last after frame 452: the music from frame 453's time on.
    ASSERT_GT(run.music.rate, 0);
    EXPECT_EQ(run.music.start_frame, int64_t{45300} * run.music.rate / 1000);
    // The bar's scene cuts are where the uninterrupted run's scenes begin.
    std::vector<int64_t> firsts = scene_first_frames(FPS, 1);
    for (size_t i = 1; i < uninterrupted.records.size(); ++i) {
        if (uninterrupted.records[i].scene == uninterrupted.records[i - 1].scene) continue;
        int scene = uninterrupted.records[i].scene;
        EXPECT_EQ(firsts[scene - 1], static_cast<int64_t>(i)) << "scene " << scene;
        EXPECT_EQ(run.transport.cuts_ms[scene - 2], uninterrupted.records[i].drawn_ms);
    }
}

// Looping: the second pass begins as a fresh start does, so its every frame is
// the first pass's (at a frame a second, to keep two whole passes quick).
TEST(Playback, EveryPassOfALoopShowsTheFirstPassFrames) {
    constexpr int64_t SLOW_FPS = 1;
    const size_t pass = static_cast<size_t>(last_frame_drawn(SLOW_FPS, 1)) + 1;
    ControlledRun run = run_with_commands({}, 2 * pass + 3, true, SLOW_FPS);
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.shown.size(), 2 * pass + 3);
    for (size_t i = 0; i < pass + 3; ++i) {
        const Shown& first = run.shown[i % pass];
        const Shown& again = run.shown[pass + i];
        ASSERT_EQ(again.frame, first.frame) << "picture " << pass + i;
        EXPECT_EQ(differing_pixels(again.picture, first.picture), 0)
            << "frame " << first.frame << " of pass " << 2 + i / pass;
    }
}
