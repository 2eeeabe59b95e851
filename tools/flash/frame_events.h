// Frames in, flash-area events out: per frame and direction, whether the
// pixels changing that way together cover a quarter of a 10-degree field
// around a pixel that completes such a transition on that frame.
//
// Rules:
// - Directions: general rising and falling (luminance, turning_points.h), red
//   to and from a saturated red (colour, the same rules).
// - A pixel is in a direction's area from the frame its qualifying transition
//   that way completes until its next qualifying transition of that kind
//   completes, for CONCURRENT_MS at most: on the frames that start less than
//   CONCURRENT_MS after that frame did (3 at 60 frames/s, 5 at 85). A change
//   too small to qualify does not take it out: where the rule leaves room,
//   the reading that counts more flashes.
// - A frame has an event in a direction when some field window holding a
//   pixel that completes a transition that way on that frame is at least 25 %
//   covered by that direction's area, exactly (field_coverage.h). A flash whose
//   pixels reach their new level a frame or two apart so counts whole; pixels
//   completing on one frame that cover a quarter by themselves are an event
//   still, and a frame where nothing completes that way never is one.
// - The first frame only sets where every pixel starts.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "colour_measure.h"
#include "field_coverage.h"
#include "flash_area.h"
#include "runtime/frame_grid.h"
#include "turning_points.h"

// Three frames at 60 frames/s: a change drawn over up to three frames counts
// as one area, while changes a 5 Hz flash's half period (100 ms) apart do not.
constexpr int CONCURRENT_MS = 50;

// The frames a completed transition stays in its area at num/den frames/s.
int concurrent_frames(FrameRate fps);

struct FrameEvents {
    uint8_t events = 0;  // bit (1 << direction) for each direction with an event
    // For each event, the largest share of one field its direction's area
    // covers around the event (0.25 to 1).
    std::array<float, DIRECTION_COUNT> share{};
};

class FrameEventFinder {
  public:
    FrameEventFinder(int width, int height, FrameRate fps);
    // Rows in order, 3 bytes per pixel. A frame's events are known once the
    // next frame has shown whether its ramps go on.
    void add_frame(const uint8_t* rgb);
    // Every frame's events, the last completing what was still on its ramp.
    std::vector<FrameEvents> finish();

  private:
    int width_, height_;
    ColourMeasure measure_;
    FieldCoverage coverage_;
    FlashArea area_;
    std::vector<uint8_t> previous_;  // the last frame's pixels
    std::vector<Turns<float>> luminance_;
    std::vector<Turns<Chromaticity>> colour_;
    std::vector<FrameEvents> frames_;

    void start(const uint8_t* rgb);
    void record_completed();
};
