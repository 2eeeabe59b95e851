// How often the timeline advances on a display of a given refresh rate, for the
// window and the page alike (the page asks it through the web back end).
// Scenes move things once per frame, so on a fast display a frame per refresh
// would run the motion too fast: up to 85 Hz every refresh runs a frame; above
// it the timeline runs 60 frames a second and each refresh shows the newest
// frame that is due, every frame for the same number of refreshes where the
// rate is a whole multiple of 60 (within 2 %), then at refresh / k, for one
// more or one fewer elsewhere. A measured rate comes with its uncertainty: a
// display that may be 85 Hz or slower gets a frame per refresh, and one that
// may be exactly k x 60 Hz runs exactly 60 frames a second.
#pragma once

#include "runtime/frame_grid.h"

struct RefreshPacing {
    FrameRate fps;  // timeline frames per second
    int refreshes_least = 1, refreshes_most = 1;  // refreshes each frame is shown for
};

constexpr double FASTEST_FRAME_PER_REFRESH_HZ = 85;

// `uncertainty_hz`: how far the true rate may be from `refresh_hz` (0 for a
// rate the system reports). `every_refresh` keeps a frame on every refresh at
// any rate.
RefreshPacing pacing_for_refresh(double refresh_hz, double uncertainty_hz, bool every_refresh);
