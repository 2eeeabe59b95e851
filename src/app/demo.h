#pragma once

#include "app/timeline.h"

// The whole program: start-up, the timeline, the end. Returns the exit status.
// With `start_at_ms` the timeline is fast-forwarded to that scene time first.
int run_demo(const FrameObserver& observer = {}, int32_t start_at_ms = 0);
