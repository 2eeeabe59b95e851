// After a landing, every frame: a jump while playing and a start time both
// leave the run carrying what an uninterrupted run carries there, so the
// frames that follow are that run's too, not only the frame landed on. On a
// clock that follows the frames, so every picture shown has a frame of the
// playback's uninterrupted run (playback_session.h) to equal; the last case
// steps a real clock a whole frame per call, as the page's refreshes do.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/demo.h"
#include "app/playback.h"
#include "app/startup.h"
#include "backends/offscreen/offscreen.h"
#include "playback_session.h"
#include "runtime/runtime.h"
#include "runtime/seek_control.h"

namespace {

constexpr int64_t FOLLOWING = 60;  // frames checked after each landing: 6 s

// Across the timeline; after several of them a later frame reads texels the
// landing frame does not (40.5 s a second and a half on, 100.5 s 0.6 s on).
constexpr double LANDINGS_S[] = {2.5,  5.5,  12.5, 20.5,  30.5,  40.5,  45.5,
                                 53.5, 60.5, 67.5, 72.5,  82.5,  90.5,  96.5,
                                 100.5, 110.5, 119.5, 126.5, 140.5, 150.5};

int64_t landing_frame(double seconds) {
    return session_frame_at(static_cast<int64_t>(seconds * 1000 + 0.5));
}

struct Picture {
    uint64_t hash = 0;
    int32_t drawn_ms = -1;
};

// Every picture whose frame differs from the uninterrupted run's, one line each.
std::vector<std::string> differing(const std::vector<Picture>& pictures) {
    const std::vector<uint64_t>& reference = reference_run().hashes;
    std::vector<std::string> faults;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const int64_t frame = session_frame_at(pictures[i].drawn_ms);
        if (frame >= static_cast<int64_t>(reference.size()) || pictures[i].hash != reference[frame])
            faults.push_back("picture " + std::to_string(i) + ": frame " + std::to_string(frame) +
                             " (" + std::to_string(pictures[i].drawn_ms) + " ms)");
    }
    return faults;
}

// Pictures in order with the reading each was drawn with, until `count`.
struct Recorder {
    std::vector<Picture> pictures;
    bool fresh = false;
    size_t count = 0;

    void configure(OffscreenConfig& config) {
        config.on_frame = [this](int64_t, const uint8_t* rgb, int w, int h) {
            pictures.push_back({pixels_hash(rgb, static_cast<size_t>(w) * h * 3)});
            fresh = true;
            if (pictures.size() == count)
                offscreen_reschedule_keys({{offscreen_frame_index(), KEY_ESCAPE}});
        };
    }
    FrameObserver observer() {
        return [this](const FrameRecord& record) {
            if (!fresh) return;
            pictures.back().drawn_ms = record.drawn_ms;
            fresh = false;
        };
    }
};

}  // namespace

TEST(Landing, EveryFrameAfterAJumpWhilePlayingIsTheUninterruptedRuns) {
    reference_run();
    Recorder recorder;
    OffscreenConfig config;
    config.fps = {SESSION_FPS, 1};
    const int64_t every = FOLLOWING + 1;
    int64_t presented = 5;
    for (double seconds : LANDINGS_S) {
        config.commands.push_back({presented, {TransportKind::jump_to_fraction, seconds / 159}});
        presented += every;
    }
    recorder.count = static_cast<size_t>(presented);
    recorder.configure(config);
    offscreen_configure(config);
    rnd_reset();
    ASSERT_EQ(run_demo(recorder.observer()), 0);
    ASSERT_EQ(recorder.pictures.size(), recorder.count);
    // Each landing shows its frame, then the next ones in turn.
    for (size_t i = 0; i < std::size(LANDINGS_S); ++i) {
        const Picture& landed = recorder.pictures.at(5 + i * every);
        EXPECT_EQ(session_frame_at(landed.drawn_ms), landing_frame(LANDINGS_S[i])) << LANDINGS_S[i] << " s";
    }
    std::vector<std::string> faults = differing(recorder.pictures);
    EXPECT_TRUE(faults.empty()) << faults.size() << " pictures differ:" << listed(faults);
}

TEST(Landing, EveryFrameAfterAStartTimeIsTheUninterruptedRuns) {
    reference_run();
    for (double seconds : LANDINGS_S) {
        Recorder recorder;
        recorder.count = FOLLOWING + 1;
        OffscreenConfig config;
        config.fps = {SESSION_FPS, 1};
        recorder.configure(config);
        offscreen_configure(config);
        rnd_reset();
        const int32_t start_ms = static_cast<int32_t>(seconds * 1000 + 0.5);
        ASSERT_EQ(run_demo(recorder.observer(), {start_ms}, true), 0);
        ASSERT_EQ(recorder.pictures.size(), recorder.count) << seconds << " s";
        EXPECT_EQ(session_frame_at(recorder.pictures[0].drawn_ms), landing_frame(seconds));
        std::vector<std::string> faults = differing(recorder.pictures);
        EXPECT_TRUE(faults.empty()) << "from " << seconds << " s, " << faults.size()
                                    << " pictures differ:" << listed(faults);
    }
}

// The page's way, on a real clock: the frames a start time's seek passes over
// run back to back in one call, and the next call comes a refresh later. The
// first picture is still the start time's frame, drawn with its reading, the
// music starts there, and each refresh after shows the next frame; between
// calls the bar says the frame on screen.
TEST(Landing, AStartTimeOnARealClockShowsItsFrameFirstAndGoesOnFromIt) {
    const ReferenceRun& reference = reference_run();
    constexpr int CALLS = 3;
    for (int32_t start_ms : {12550, 72550, 140550}) {
        uint32_t page_ms = 0;
        Recorder recorder;
        recorder.count = SIZE_MAX;
        OffscreenConfig config;
        config.fps = {SESSION_FPS, 1};
        config.real_clock = [&page_ms](int64_t) { return page_ms; };
        recorder.configure(config);
        offscreen_configure(config);
        rnd_reset();
        auto state = std::make_unique<DemoState>();
        ASSERT_EQ(open_and_load(*state), 0);
        ASSERT_TRUE(begin_run(*state, {start_ms}, true));
        std::unique_ptr<Playback> playback = start_playback(*state, false, recorder.observer());
        // What the bar says between calls, where the page reads it for a link.
        std::vector<int32_t> told_ms;
        for (int call = 0; call < CALLS; ++call) {
            do ASSERT_FALSE(playback_step(*playback)) << start_ms << " ms";
            while (seeking());
            told_ms.push_back(offscreen_transport().view.position_ms);
            page_ms += 1000 / SESSION_FPS;
        }
        end_graphics();
        const int64_t landing = session_frame_at(start_ms);
        ASSERT_EQ(recorder.pictures.size(), size_t{CALLS}) << start_ms << " ms";
        for (int64_t i = 0; i < CALLS; ++i) {
            const Picture& picture = recorder.pictures[static_cast<size_t>(i)];
            EXPECT_EQ(picture.drawn_ms, session_frame_ms(landing + i)) << start_ms << " ms, picture " << i;
            EXPECT_EQ(picture.hash, reference.hashes.at(landing + i)) << start_ms << " ms, picture " << i;
            EXPECT_EQ(told_ms[static_cast<size_t>(i)], picture.drawn_ms) << start_ms << " ms, call " << i;
        }
        const OffscreenPlay play = offscreen_last_play();
        ASSERT_GT(play.rate, 0) << start_ms << " ms";
        EXPECT_EQ(play.start_frame, int64_t{session_frame_ms(landing)} * play.rate / 1000) << start_ms << " ms";
    }
}
