// A run ended in the middle of a jump's replay, then played again (the page's
// end screen): the new run is a fresh start, its first picture the
// uninterrupted run's frame 0 and its music from the first sample, compared
// with the playback's uninterrupted run (playback_session.h).
#include <gtest/gtest.h>

#include <memory>

#include "app/demo.h"
#include "app/playback.h"
#include "app/startup.h"
#include "backends/offscreen/offscreen.h"
#include "playback_session.h"
#include "runtime/runtime.h"
#include "runtime/seek_control.h"

TEST(PlayAgain, AfterEscapeDuringAFarJumpIsAFreshStart) {
    const ReferenceRun& reference = reference_run();
    std::vector<uint64_t> pictures;
    OffscreenConfig config;
    config.fps_num = SESSION_FPS;
    // Taken in the same pump: the jump's survey leaves the key to its replay.
    config.commands = {{5, {TransportKind::jump_to_fraction, 0.9}}};
    config.keys = {{5, KEY_ESCAPE}};
    config.on_frame = [&pictures](int64_t, const uint8_t* rgb, int w, int h) {
        pictures.push_back(pixels_hash(rgb, static_cast<size_t>(w) * h * 3));
    };
    offscreen_configure(config);
    rnd_reset();
    auto state = std::make_unique<DemoState>();
    ASSERT_EQ(open_and_load(*state), 0);
    ASSERT_TRUE(begin_run(*state, {}));
    EXPECT_EQ(run_playback(*start_playback(*state, false)), TimelineEnd::escaped);
    EXPECT_FALSE(seeking()) << "the jump's replay outlived the run";
    ASSERT_EQ(pictures.size(), 5u) << "Escape was not taken during the jump";

    const size_t sounds_before = offscreen_sound_log().size();
    std::unique_ptr<Playback> again = play_again(*state, false);
    for (int frame = 0; frame < 3; ++frame) ASSERT_FALSE(playback_step(*again)) << frame;
    ASSERT_EQ(pictures.size(), 8u) << "play again showed no frames";
    for (size_t frame = 0; frame < 3; ++frame)
        EXPECT_EQ(pictures[5 + frame], reference.hashes.at(frame)) << "frame " << frame;
    const std::vector<OffscreenSound>& sounds = offscreen_sound_log();
    ASSERT_GT(sounds.size(), sounds_before);
    EXPECT_EQ(sounds.back().kind, OffscreenSoundKind::play);
    EXPECT_EQ(sounds.back().positions.at(0), 0);
    end_graphics();
}
