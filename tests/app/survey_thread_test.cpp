// The grid run surveyed on a thread of its own: it records what the viewer's
// thread records, and a jump past what it has got to waits for it and shows
// the uninterrupted frame. The rules are playback_session.h's.
#include <gtest/gtest.h>

#include <memory>

#include "app/demo.h"
#include "app/grid_thread.h"
#include "app/playback.h"
#include "app/startup.h"
#include "playback_session.h"
#include "runtime/runtime.h"
#include "seek/survey_recorder.h"

namespace {

bool same_axis(const QuadAxis& a, const QuadAxis& b) {
    return a.pixel0 == b.pixel0 && a.pixel1 == b.pixel1 && a.texel0 == b.texel0 &&
           a.texel1 == b.texel1;
}

bool same_rect(const PixelRect& a, const PixelRect& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

bool same_op(const SurveyOp& a, const SurveyOp& b) {
    return a.kind == b.kind && a.texture == b.texture && a.texture_size.w == b.texture_size.w &&
           a.texture_size.h == b.texture_size.h && same_rect(a.pixels, b.pixels) &&
           same_rect(a.texels, b.texels) && a.mapped == b.mapped && same_axis(a.x, b.x) &&
           same_axis(a.y, b.y);
}

// What a checkpoint holds that later frames depend on: the runtime's part
// whole, a sample of each kind of the scenes'.
bool same_checkpoint(const RunCheckpoint& a, const RunCheckpoint& b) {
    return a.frame == b.frame && a.cursor.scene == b.cursor.scene &&
           a.cursor.scene_begun == b.cursor.scene_begun && a.runtime == b.runtime &&
           a.state->field_x == b.state->field_x && a.state->burst_angle == b.state->burst_angle &&
           a.state->petal_scale == b.state->petal_scale &&
           a.state->sprite_height == b.state->sprite_height &&
           a.state->pillar_phase == b.state->pillar_phase &&
           a.state->late_frame == b.state->late_frame;
}

}  // namespace

// The whole timeline surveyed both ways in one process: the same log, op for
// op (the texture sizes the thread was given included), and the same
// checkpoints.
TEST(SurveyThread, RecordsWhatTheViewersThreadRecords) {
    OffscreenConfig config;
    config.fps = {SESSION_FPS, 1};
    offscreen_configure(config);
    rnd_reset();
    auto state = std::make_unique<DemoState>();
    ASSERT_EQ(open_and_load(*state), 0);
    ASSERT_TRUE(begin_run(*state, {}));
    const int64_t last = session_last_frame();

    std::unique_ptr<Playback> threaded = start_playback(*state, false);
    ASSERT_TRUE(survey_grid_on_thread(threaded->grid, *state))
        << "no surveying thread in this build";
    hold_grid_thread(threaded->grid, last);
    std::unique_ptr<Playback> here = start_playback(*state, false);
    survey_grid(here->grid, *state, last);

    const SurveyLog& theirs = grid_survey_log(threaded->grid);
    const SurveyLog& ours = grid_survey_log(here->grid);
    EXPECT_TRUE(threaded->grid.finished && here->grid.finished);
    EXPECT_EQ(theirs.viewport_w, ours.viewport_w);
    EXPECT_EQ(theirs.viewport_h, ours.viewport_h);
    EXPECT_EQ(theirs.frame_starts, ours.frame_starts);
    ASSERT_EQ(theirs.ops.size(), ours.ops.size());
    size_t differing = 0, quads_sized = 0;
    for (size_t i = 0; i < ours.ops.size(); ++i) {
        differing += !same_op(theirs.ops[i], ours.ops[i]);
        quads_sized += ours.ops[i].kind == SurveyOpKind::quad && ours.ops[i].texture_size.w > 0;
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(quads_sized, 0u) << "no quad of a copied texture: nothing compared its size";
    ASSERT_EQ(threaded->grid.checkpoints.size(), here->grid.checkpoints.size());
    size_t checkpoints_differing = 0;
    for (size_t i = 0; i < here->grid.checkpoints.size(); ++i)
        checkpoints_differing +=
            !same_checkpoint(threaded->grid.checkpoints[i], here->grid.checkpoints[i]);
    EXPECT_EQ(checkpoints_differing, 0u);
    release_grid_thread(threaded->grid);
    threaded.reset();
    here.reset();
    end_graphics();
}

// The thread held back near the start, a far jump is taken before it has got
// there: the jump waits for it (it neither plans from a log that stops short
// nor reads checkpoints still being written) and shows the uninterrupted
// frame; and a second jump, back, finds it surveyed.
TEST(SurveyThread, AJumpPastWhatTheThreadHasSurveyedWaitsForIt) {
    const int64_t far_ms = 143100, back_ms = 45000;
    SessionScript script;
    script.commands = {{3, {TransportKind::jump_to_fraction, far_ms / 159000.0}},
                       {6, {TransportKind::jump_to_fraction, back_ms / 159000.0}}};
    // The thread may get further than frame 2 before the hold reaches it (a
    // busy machine): where it stands held is what the jump must find.
    int64_t held_at = -1;
    script.before_first_frame = [&held_at](Playback& playback) {
        ASSERT_TRUE(survey_grid_on_thread(playback.grid, *playback.state));
        hold_grid_thread(playback.grid, 2);
        held_at = playback.grid.frame;
    };
    const size_t jumps_before = jump_timings().size();
    SessionRun run = run_session(script);
    std::vector<int64_t> targets;
    EXPECT_TRUE(session_faults(run, false, &targets).empty()) << listed(session_faults(run, false));
    EXPECT_EQ(targets, (std::vector<int64_t>{session_frame_at(far_ms), session_frame_at(back_ms)}));
    ASSERT_EQ(jump_timings().size(), jumps_before + 2);
    const JumpTiming& far = jump_timings()[jumps_before];
    EXPECT_EQ(far.surveyed_before, held_at) << "the thread was not held back";
    EXPECT_LT(held_at, far.target) << "the thread had got to the jump's target before it";
    EXPECT_GT(far.log_frames, static_cast<size_t>(far.target)) << "planned from a short log";
    EXPECT_GT(jump_timings().back().surveyed_before, far.target);
}
