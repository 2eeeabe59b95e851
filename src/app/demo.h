#pragma once

#include <vector>

#include "app/timeline.h"

// The whole program: start-up, the timeline, the end. Returns the exit status.
// With seek times (scene milliseconds), the frames before the last are run
// without being shown, those frames are shown as drawn from the start, and the
// timeline plays on normally from the last. The observer sees every frame.
int run_demo(const FrameObserver& observer = {}, const std::vector<int32_t>& seek_ms = {});

// What comes before a run's first frame: with seek times, the survey run (see
// above) and the rewind after it, then the first draws, the music and the
// clock. False when Escape ended the survey.
bool begin_run(DemoState& state, const std::vector<int32_t>& seek_ms);
