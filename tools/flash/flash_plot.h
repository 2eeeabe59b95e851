// The plot beside the report: flashes per second over the timeline, one panel
// per analysed rate, as an RGB picture for the renderer's PNG writer.
//
// Each panel shows the flashes in the second ending at each frame, general in
// white and red in red, over a dashed line labelled "limit" at the most
// allowed (3); failing intervals are shaded, scene cuts are faint ticks along
// the top, seconds are marked every 10 along the bottom, and the rate with
// what the curves count stands at the top left, their key at the top right.
#pragma once

#include <cstdint>
#include <vector>

#include "flash_report.h"

struct RgbPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // rows top-down, 3 bytes per pixel
};

RgbPicture flash_plot(const std::vector<RateResult>& rates);
