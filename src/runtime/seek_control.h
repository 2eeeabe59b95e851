// The runtime's side of a seek (the words are defined in seek/seek.h): the two
// runs of the same frames, each on a virtual clock at the display's frame rate,
// with GL silent where nothing needs drawing.
//
// The rule: a seek is set up before the music starts. A sound started while a
// seek runs is held and started when the seek ends, from where the clock has
// got to by then; a sound started before the seek would play on from the start
// of the skipped frames instead.
#pragma once

#include <cstdint>
#include <vector>

#include "seek/seek_plan.h"
#include "seek/survey_recorder.h"

struct AudioClip;

// For the app.
//
// The survey runs every frame up to `last_ms` (milliseconds from now), GL
// silent, recording how texels move; seek_survey_done says when the frame
// after it has begun. The replay, after the caller has put its own state back
// to the start, draws only the frames the targets (milliseconds from then)
// need, shows the targets and runs normally from the last one on, a real clock
// going on from the virtual one.
void seek_survey(int32_t last_ms);
bool seek_survey_done();
void seek_to(const std::vector<int32_t>& targets_ms);
// Whether a survey or a replay is running.
bool seeking();
// How many frames the last replay draws, the targets included.
int64_t seek_frames_drawn();
// The rate a seek runs frames at: the rate they advance at on this display.
void seek_frame_rate(int64_t& num, int64_t& den);

// Live jumps, between the frames of a run already playing (the app keeps the
// run's state at checkpoints and puts it back itself).
//
// The frame grid: frame i reads seek_frame_ms(i) after the start, at the rate
// frames advance at on this display.
int64_t seek_frame_at(int32_t ms);  // the first frame at or after `ms`
int32_t seek_frame_ms(int64_t frame);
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
    int64_t rate_num = 60, rate_den = 1;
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
// Ends a survey or replay cut short (Escape, the run ending): GL live and told
// the drawing state, the clock real again from where it had got to, nothing
// held back started.
void seek_abandon();
// A paused run: the clock stands still, and goes on from there when let go,
// `ms_on` further (as far as the sound has played meanwhile).
void hold_clock(bool held, uint32_t ms_on = 0);

// For the rest of the runtime.
//
// The clock every millisecs() reading comes from: the back end's, or the
// virtual one while a seek runs on a back end whose clock does not follow frames.
uint32_t runtime_clock();
// Called by flip: whether this frame is shown, and the step to the next frame.
bool seek_shows_frame();
// Whether this frame's picture is the one a run drawing every frame shows.
bool seek_frame_is_whole();
void seek_next_frame();
// Holds back a sound started while a seek runs; true when it was held.
bool seek_holds_sound(const AudioClip* clip);
// While a grid survey runs, the viewer's key presses stay where they are.
bool seek_mutes_keys();
// Forgets any seek in progress (a new display).
void seek_reset();
// The viewport the effects' quads cover, in pixels.
void seek_set_viewport(int width, int height);
