// The plan of a seek: which surveyed frames must be drawn for the targets to
// show what they show when every frame is drawn. Works on the log alone.
#pragma once

#include <cstdint>
#include <vector>

#include "seek/seek.h"

// By frame, 0 to `end`: whether it must be drawn. Targets are frame numbers.
std::vector<bool> plan_frames_to_draw(const SurveyLog& log, const std::vector<int64_t>& targets,
                                      int64_t end);
