// The plan of a seek: which surveyed frames must be drawn for the targets to
// show what they show when every frame is drawn. Works on the log alone.
#pragma once

#include <cstdint>
#include <vector>

#include "seek/later_reads.h"
#include "seek/seek.h"

// By frame, 0 to `end`: whether it must be drawn, and a box holding every
// pixel of it something needs (empty when it is not drawn; the whole screen
// for a target). Targets are frame numbers.
// With `plays_on`, the run goes on from `end` (its last target) drawing every
// frame, so everything it carries must be as a run that drew every frame
// leaves it: with `later` (its walk done, over this log), what the frames
// after `end` read; without, every texel of the textures, not only those the
// targets show.
struct SeekPlan {
    std::vector<bool> drawn;
    std::vector<PixelRect> needed;
};
SeekPlan plan_seek(const SurveyLog& log, std::vector<int64_t> targets, int64_t end,
                   bool plays_on = false, const LaterReads* later = nullptr);
// Its frames to draw alone.
std::vector<bool> plan_frames_to_draw(const SurveyLog& log, std::vector<int64_t> targets,
                                      int64_t end, bool plays_on = false,
                                      const LaterReads* later = nullptr);
