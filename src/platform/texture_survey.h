// While frames are surveyed (run with GL silent), notes which earlier frame last
// wrote each texel region that a frame's textured quads read, so a seek can
// draw exactly the earlier frames whose copies a target frame still shows.
#pragma once

#include <cstdint>
#include <vector>

// Starts listening to the silent GL calls, with frame numbers counted from 0.
void survey_begin(int viewport_w, int viewport_h);
void survey_set_frame(int64_t frame);
void survey_end();
// Forgets everything surveyed.
void survey_clear();
// The frames numbered below `frame` whose copies frame `frame` may read.
const std::vector<int64_t>& survey_dependencies(int64_t frame);
