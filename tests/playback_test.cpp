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
// shown, then Escape. `music_after` notes the music started by the command
// taken at that count.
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
    auto observe = [&run](const FrameRecord& record) {
        run.records.push_back(record);
        if (run.records.size() % 16 == 0) run.music = offscreen_last_play();
    };
    run.status = run_demo(observe, {}, false, looping);
    run.transport = offscreen_transport();
    return run;
}

// An uninterrupted run's frames with the given indices.
std::map<int64_t, Screenshot> reference_frames(const std::set<int64_t>& wanted) {
    DemoRunOptions options;
    options.fps_num = FPS;
    options.keep = [&wanted](int64_t frame, const FrameRecord&) { return wanted.count(frame) > 0; };
    const int64_t last = *wanted.rbegin();
    options.stop_after = [last, count = int64_t{0}](const FrameRecord&) mutable {
        return count++ >= last;
    };
    DemoRun run = run_offscreen_demo(options);
    EXPECT_EQ(run.status, 0);
    return run.frames;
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
    };
    ControlledRun run = run_with_commands(script, 190);
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.shown.size(), 190u);

    std::vector<int64_t> order;
    for (const Shown& shown : run.shown) order.push_back(shown.frame);
    // The uninterrupted part, then what each command shows.
    for (int64_t i = 0; i < 120; ++i) ASSERT_EQ(order[i], i);
    const std::vector<int64_t> commanded{69, 70, 120, 119, 118, 119, 120};
    for (size_t i = 0; i < commanded.size(); ++i) EXPECT_EQ(order[120 + i], commanded[i]) << i;

    std::set<int64_t> wanted(order.begin(), order.end());
    std::map<int64_t, Screenshot> reference = reference_frames(wanted);
    for (size_t i = 0; i < run.shown.size(); ++i) {
        const Shown& shown = run.shown[i];
        ASSERT_TRUE(reference.count(shown.frame)) << "frame " << shown.frame;
        EXPECT_EQ(differing_pixels(shown.picture, reference[shown.frame]), 0)
            << "picture " << i << " (frame " << shown.frame << ")";
    }
    EXPECT_GT(run.transport.presented_again, 0) << "the paused picture was never shown again";
}
