// The grid run surveyed ahead of the viewer's jumps, and in how much time.
#pragma once

#include <chrono>

#include "app/playback.h"

// Paused: a slice of each refresh.
void survey_while_paused(Playback& playback);
// Playing: what is left of the frame begun at `frame_began` once it is drawn.
void survey_in_leftover(Playback& playback, std::chrono::steady_clock::time_point frame_began);
// Starts the grid run's own thread, once, where the build has one and it is wanted.
void survey_beside(Playback& playback);
