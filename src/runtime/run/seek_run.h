// The state of a seek's runs, shared by the files that run them:
// seek_control.cpp (a seek's survey and replay) and grid_seek.cpp (the grid
// run's surveys and its jumps' replays). Each run of the timeline has its own,
// in its state (run/run_state.h).
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/frame_grid.h"

#include "media/audio_clip.h"
#include "runtime/run/run_clock.h"
#include "seek/pixel_region.h"
#include "seek/seek_plan.h"

namespace seek_run {

enum class Mode { off, survey, replay };

struct SeekRun {
    Mode mode = Mode::off;
    int64_t frame = 0;  // frames since the mode began
    FrameRate rate;
    int64_t survey_last = 0;
    bool survey_done = false;
    std::vector<bool> drawn;        // by frame, before `plan_end`
    std::vector<PixelRect> needed;  // by frame: where its pixels are needed
    bool scissored = false;
    std::vector<int64_t> shown;  // the target frames
    std::vector<int64_t> whole;  // the frames whose pictures the plan keeps whole, sorted
    int64_t plan_end = 0;
    int64_t replay_end = 0;   // the replay runs normally from this frame on
    // The run goes on from the reading of the frame before replay_end, drawn
    // on the replay's clock (a start time's landing on a real clock), not
    // from replay_end's.
    bool goes_on_from_landing = false;
    bool keys_muted = false;  // a survey between a run's frames leaves its keys alone
    // Virtual while a seek runs on a back end whose own clock runs in real
    // time, and for every survey, so a back end's frame count starts afresh
    // after it.
    RunClock clock;
    const AudioClip* held_clip = nullptr;
    uint32_t held_since_ms = 0;
    int viewport_w = 0, viewport_h = 0;
};

// Every survey begins here, after the recorder has begun or resumed: frames
// `frame` to `last` on a virtual clock, from its reading now or, for a grid
// survey (between the viewer's frames, its keys left alone), the grid's own
// clock, frame i reading i's time after a start of 0.
enum class SurveyClock { from_now, grid };
void begin_survey(int64_t frame, int64_t last, SurveyClock clock);
// Every replay begins here: from frame `from`, showing `shown` (sorted), keeping
// `whole` (sorted) drawn whole for the dimmed picture, drawing the plan's
// frames, a normal run from `end` on. The caller begins the clock and settles
// the first frame.
void begin_replay(int64_t from, int64_t end, std::vector<int64_t> shown, std::vector<int64_t> whole,
                  SeekPlan plan);

uint32_t frames_ms(int64_t frames);
// GL saw none of the silent frames' changes (or another run's): give it the layer's state.
void tell_gl_the_drawing_state();
// The replay's frame `seek.frame`: drawn (where needed), silent, or the end.
void settle_replay_frame();

}  // namespace seek_run
