// The flash report as text: for each analysed frame rate the failing
// intervals (times, scenes, kind, most flashes in a second, largest share of
// a field), then a summary of the worse rate and, when anything fails, the
// warning viewers read before the first frame as the last line, word for word.
//
// Rules:
// - Frame i is at floor(i * 1000 * den / num) ms, as the renderer's clock reads.
// - The worse rate is the one with more failing time (the union of its
//   intervals), then more flashes in a second; the first given on a tie.
// - The warning names every failing stretch of any rate, widened to whole
//   seconds and merged across gaps of up to WARNING_GAP_SECONDS.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "flash_count.h"

constexpr int WARNING_GAP_SECONDS = 5;

struct RateResult {
    FrameRate fps;
    int64_t first_frame = 0;  // the demo's index of the first analysed frame
    std::vector<int> scenes;  // the scene of each analysed frame (29: the closing picture)
    FlashCounts counts;
};

// `dimmed`: the pictures measured were the ones --dim-flashes presents.
std::string flash_report_text(const std::vector<RateResult>& rates, bool dimmed = false);
// One line, or empty when nothing fails.
std::string flash_warning(const std::vector<RateResult>& rates);
// One line: passes or fails, and by how much at the worse rate.
std::string flash_summary(const std::vector<RateResult>& rates);
