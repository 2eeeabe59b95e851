// The runtime's side of the grid run (app/grid_run.h): live jumps, between the
// frames of a run already playing (the app keeps the run's state at
// checkpoints and puts it back itself). The words are defined in seek/seek.h.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "runtime/frame_grid.h"

#include "seek/seek_plan.h"
#include "seek/survey_recorder.h"

// The grid survey: the timeline run on its own on the grid, in stretches
// between the viewer's frames, recording as the survey does. Resuming at frame
// 0 starts a fresh log. While it runs, the clock reads the grid frame's time
// after a start of 0, nothing is shown and key presses are left for the viewer.
void grid_survey_resume(int64_t frame);
int64_t grid_survey_frame();  // the frame it has got to
// Hands GL back, told the drawing state of the run now current.
void grid_survey_hand_back();
// The frames a seek to `target` draws whole, the target last: the frames
// before it that a dimmed picture is the mean of, while dimming is wanted.
std::vector<int64_t> seek_frames_kept_whole(int64_t target);
// The grid survey on a thread of its own, beside the viewer's run, which has
// the GL context: whether this build has such a thread; what the survey needs
// from the viewer's thread, taken between its frames without asking GL (the
// rate, the screen, what GL holds then as the drawing layer knows it, and the
// sizes of the textures copies write: `copied`); and its start on the
// surveying thread, whose runtime state is its own.
bool grid_survey_has_thread();
struct GridSurveyStart {
    FrameRate rate;
    int viewport_w = 0, viewport_h = 0;
    SurveyStart gl;
};
GridSurveyStart grid_survey_start(const std::vector<std::pair<TextureName, TextureSize>>& copied);
void grid_survey_begin_here(const GridSurveyStart& start);
// A replay of grid frames `from` to `target` on the run now current (put back
// by the caller to its state before `from`): the plan's frames drawn unseen
// where they are needed, the target shown, then a normal run. Returns the
// start the run's scene clock must count from.
int32_t seek_replay(int64_t from, SeekPlan plan, int64_t target);
// Passes over the replay's frames up to `frame` (one no frame drawn before it
// needs): the caller has put the run back to its state before `frame`. The
// clock reads on from there as if they had run.
void seek_replay_skip_to(int64_t frame);
