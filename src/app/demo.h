#pragma once

#include <vector>

#include "app/timeline.h"

// The whole program: start-up, the timeline, the end. Returns the exit status.
// With seek times (scene milliseconds), the frames before the last are run
// without being shown, those frames are shown as drawn from the start, and the
// timeline plays on normally from the last. The observer sees every frame.
// With `clamp_to_last_frame`, a seek time after the start of the timeline's
// last frame (which would show nothing) is that frame's start instead: a start
// time asked for on the command line or by the page. The viewer's keys pause,
// jump, step and loop it (app/playback.h); `looping` starts with looping on.
int run_demo(const FrameObserver& observer = {}, const std::vector<int32_t>& seek_ms = {},
             bool clamp_to_last_frame = false, bool looping = false);

// What comes before a run's first frame: with seek times, the survey run (see
// above) and the rewind after it, then the first draws, the music and the
// clock. False when Escape ended the survey.
bool begin_run(DemoState& state, std::vector<int32_t> seek_ms, bool clamp_to_last_frame = false);
