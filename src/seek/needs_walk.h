// The walk back through surveyed frames that plans rest on: what is still
// needed of the framebuffer and of each texture, carried from a later point of
// the run to an earlier one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "seek/pixel_region.h"
#include "seek/seek.h"

struct SeekNeeds {
    PixelRegion screen;
    std::map<TextureName, PixelRegion> textures;
};

// Frame `frame`'s calls, last first: a quad drawing needed pixels needs the
// texels it samples there, a copy that wrote needed texels needs the pixels it
// copied (and ends the need for those texels), and a clear ends the need for
// what the screen held before. True when the frame wrote something needed.
// With `needed_pixels`, widens it to hold every pixel needed at some point of
// the frame: nothing reads the others before a clear.
bool walk_back_frame(const SurveyLog& log, int64_t frame, SeekNeeds& needs,
                     PixelRect* needed_pixels = nullptr);
// Where frame `frame`'s calls end in the log.
size_t frame_end(const SurveyLog& log, int64_t frame);
bool nothing_needed(const SeekNeeds& needs);
