// Which pixels flash together: for each direction, the pixels whose latest
// transition that way completed a moment ago.
//
// Rules:
// - Directions come in two kinds, general (rising, falling) and red (to, from);
//   a pixel is in at most one direction's area of each kind.
// - A pixel joins a direction's area on the frame a qualifying transition that
//   way completes. It leaves on the frame its next transition of that kind
//   completes (joining that direction's area instead), or after `frames_kept`
//   frames, whichever comes first.
// - A flash whose pixels reach their new level on different frames is one
//   change of one area, so what a field holds of it is counted together.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// A kind's two directions are 2k and 2k + 1.
enum FlashDirection { GENERAL_RISE, GENERAL_FALL, RED_TO, RED_FROM, DIRECTION_COUNT };

constexpr int COMPLETING_SHIFT = DIRECTION_COUNT;  // mask bits 4-7: completing on this frame

class FlashArea {
  public:
    FlashArea(size_t pixels, int frames_kept);
    // Pixel p completes transitions in the directions of `directions` (a bit
    // each, at most one of each kind) on the current frame.
    void complete(uint32_t p, uint8_t directions);
    // Per pixel, bit d: in direction d's area; bit COMPLETING_SHIFT + d:
    // completing a transition that way on the current frame.
    const std::vector<uint8_t>& mask() const { return mask_; }
    int in_area(int direction) const { return in_area_[direction]; }
    int completing(int direction) const { return completing_[direction]; }
    // The current frame is over: its completions stop being new, and the
    // pixels that joined `frames_kept` frames ago leave.
    void next_frame();

  private:
    int frames_kept_;
    int32_t frame_ = 0;
    std::vector<uint8_t> mask_;
    // Per kind and pixel, the frame it last joined that kind's area on.
    std::array<std::vector<int32_t>, 2> joined_on_;
    // The pixels completing anything on each of the last frames_kept frames,
    // frame f's at f % frames_kept.
    std::vector<std::vector<uint32_t>> joined_;
    std::array<int, DIRECTION_COUNT> in_area_{}, completing_{};

    void leave(uint32_t p, int kind);
};
