// Frames in, flash-area events out: per frame and direction, whether the
// pixels completing a qualifying transition on that frame cover a quarter of
// some 10-degree field.
//
// Rules:
// - Directions: general rising and falling (luminance, turning_points.h), red
//   to and from a saturated red (colour, the same rules).
// - A frame has an event in a direction when the pixels completing such a
//   transition on it cover at least 25 % of some field window, exactly
//   (field_coverage.h).
// - The first frame only sets where every pixel starts.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "colour_measure.h"
#include "field_coverage.h"
#include "turning_points.h"

enum FlashDirection { GENERAL_RISE, GENERAL_FALL, RED_TO, RED_FROM, DIRECTION_COUNT };

struct FrameEvents {
    uint8_t events = 0;  // bit (1 << direction) for each direction with an event
    // For each event, the largest share of one field its pixels cover (0.25 to 1).
    std::array<float, DIRECTION_COUNT> share{};
};

class FrameEventFinder {
  public:
    FrameEventFinder(int width, int height);
    // Rows in order, 3 bytes per pixel. A frame's events are known once the
    // next frame has shown whether its ramps go on.
    void add_frame(const uint8_t* rgb);
    // Every frame's events, the last completing what was still on its ramp.
    std::vector<FrameEvents> finish();

  private:
    int width_, height_;
    ColourMeasure measure_;
    FieldCoverage coverage_;
    std::vector<uint8_t> previous_;  // the last frame's pixels
    std::vector<Turns<float>> luminance_;
    std::vector<Turns<Chromaticity>> colour_;
    std::vector<uint8_t> completed_;  // per pixel, a bit per direction completed on the frame
    std::vector<FrameEvents> frames_;

    void start(const uint8_t* rgb);
    void record_completed();
};
