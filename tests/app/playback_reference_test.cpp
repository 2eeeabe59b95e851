// The uninterrupted run every playback program is checked against, drawn
// once and written for them (the playback_reference fixture): it must be the
// whole timeline, every frame of it, its scenes in order.
#include <gtest/gtest.h>

#include "app/timeline.h"
#include "playback_session.h"

TEST(PlaybackReference, IsEveryFrameOfTheTimelineInOrder) {
    const ReferenceRun& run = reference_run();
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.hashes.size(), static_cast<size_t>(session_last_frame() + 1));
    ASSERT_EQ(run.scenes.size(), run.hashes.size());
    ASSERT_EQ(run.end_test_ms.size(), run.hashes.size());
    EXPECT_EQ(run.scenes.front(), 1);
    EXPECT_EQ(run.scenes.back(), static_cast<int>(scene_first_frames(SESSION_FPS, 1).size()));
    for (size_t i = 1; i < run.scenes.size(); ++i)
        ASSERT_TRUE(run.scenes[i] == run.scenes[i - 1] || run.scenes[i] == run.scenes[i - 1] + 1)
            << "frame " << i;
}
