// The plan of a seek: which surveyed frames must be drawn for the targets to
// show what they show when every frame is drawn. Works on the log alone.
#pragma once

#include <cstdint>
#include <vector>

#include "seek/seek.h"

// By frame, 0 to `end`: whether it must be drawn. Targets are frame numbers.
// With `plays_on`, the run goes on from `end` (its last target) drawing every
// frame, so everything it carries must be as a run that drew every frame
// leaves it: every texel of the textures, not only those the targets show.
std::vector<bool> plan_frames_to_draw(const SurveyLog& log, std::vector<int64_t> targets,
                                      int64_t end, bool plays_on = false);
