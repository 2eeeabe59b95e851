// While frames are surveyed (run with GL silent), notes the calls that move
// texels between the framebuffer and the capture textures, so a seek can draw
// exactly the earlier frames whose copies a target frame still shows.
#pragma once

#include <cstdint>
#include <vector>

// Starts listening to the silent GL calls, with frame numbers counted from 0.
void survey_begin(int viewport_w, int viewport_h);
void survey_set_frame(int64_t frame);
// Forgets everything surveyed.
void survey_clear();
// By frame up to `end`: whether it must be drawn for every target frame to show
// what it shows when every frame is drawn.
std::vector<bool> survey_frames_to_draw(const std::vector<int64_t>& targets, int64_t end);
