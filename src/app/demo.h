#pragma once

#include "app/timeline.h"

// The whole program: start-up, the timeline, the end. Returns the exit status.
int run_demo(const FrameObserver& observer = {});
