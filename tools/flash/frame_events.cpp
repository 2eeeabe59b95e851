/*
 * Turns a sequence of RGB frames into one record of flash events per frame. The first frame seeds
 * two turning-point trackers for each pixel, one for luminance and one for colour; later frames
 * step them, and completed transitions go into a shared area that is measured against one field. A
 * transition is known to be over only when the next frame arrives, so adding frame n pushes the
 * record of frame n - 1, and finish() has to push the last one.
 */
#include "frame_events.h"

#include <cstring>

namespace {

bool on_a_ramp(uint8_t status) {
    return status == TURN_RISING || status == TURN_FALLING;
}

// TURN_RISING or TURN_FALLING as the direction's bit, `rising` being the first.
uint8_t direction_bit(uint8_t completed, FlashDirection rising) {
    // Relies on a falling direction's number being one above its rising one: TURN_FALLING (2) less
    // TURN_RISING (1) shifts one bit further than `rising`.
    return completed == TURN_OPEN ? 0 : uint8_t(1u << (rising + completed - TURN_RISING));
}

}  // namespace

int concurrent_frames(FrameRate fps) {
    // Frame k after the completion starts frame_ms(k) later.
    return static_cast<int>(first_frame_at(CONCURRENT_MS, fps));
}

FrameEventFinder::FrameEventFinder(int width, int height, FrameRate fps)
    : width_(width),
      height_(height),
      coverage_(width, height),
      area_(static_cast<size_t>(width) * height, concurrent_frames(fps)) {}

void FrameEventFinder::start(const uint8_t* rgb) {
    size_t pixels = static_cast<size_t>(width_) * height_;
    previous_.assign(rgb, rgb + pixels * 3);
    luminance_.resize(pixels);
    colour_.resize(pixels);
    for (size_t p = 0; p < pixels; ++p) {
        const uint8_t* c = rgb + p * 3;
        start_turns<LuminanceSignal>(luminance_[p], measure_.luminance(c[0], c[1], c[2]));
        start_turns<RedSignal>(colour_[p], measure_.chromaticity(c[0], c[1], c[2]));
    }
}

void FrameEventFinder::add_frame(const uint8_t* rgb) {
    if (previous_.empty()) return start(rgb);
    const size_t pixels = luminance_.size();
    uint8_t* old = previous_.data();
    for (size_t p = 0; p < pixels; ++p, rgb += 3, old += 3) {
        Turns<float>& lum = luminance_[p];
        Turns<Chromaticity>& col = colour_[p];
        // For an unchanged value the step from E is zero, so step_turns() takes its "does not
        // continue" branch: a rising or falling status completes there, any other stays as it is.
        bool same = rgb[0] == old[0] && rgb[1] == old[1] && rgb[2] == old[2];
        // An unchanged pixel moves no turning point; it only ends a ramp.
        if (same && !on_a_ramp(lum.status) && !on_a_ramp(col.status)) continue;
        uint8_t general =
            step_turns<LuminanceSignal>(lum, measure_.luminance(rgb[0], rgb[1], rgb[2]));
        uint8_t red = step_turns<RedSignal>(col, measure_.chromaticity(rgb[0], rgb[1], rgb[2]));
        area_.complete(static_cast<uint32_t>(p),
                       direction_bit(general, GENERAL_RISE) | direction_bit(red, RED_TO));
        // Skipped pixels already equal their stored copy, so copying only the stepped ones keeps
        // previous_ complete.
        std::memcpy(old, rgb, 3);
    }
    record_completed();
}

// The completions found on this frame belong to the frame before.
void FrameEventFinder::record_completed() {
    FrameEvents frame;
    const int area = coverage_.field_area();
    for (int d = 0; d < DIRECTION_COUNT; ++d) {
        // Fewer than a quarter of a field in the whole picture cannot fill one.
        if (area_.completing(d) == 0 || area_.in_area(d) * 4 < area) continue;
        int most = coverage_.most_around(area_.mask(), uint8_t(1u << d),
                                         uint8_t(1u << (COMPLETING_SHIFT + d)));
        // Whole-number form of most / area >= 1/4: for a field of 1000 pixels, 249 * 4 = 996 is
        // skipped and 250 * 4 = 1000 is an event.
        if (most * 4 < area) continue;
        frame.events |= uint8_t(1u << d);
        frame.share[d] = float(most) / float(area);
    }
    frames_.push_back(frame);
    area_.next_frame();
}

// Ends the ramps that no later frame can end, then pushes the final record, so the result has one
// entry per frame added. It moves frames_ out, so call it once, after the last add_frame().
std::vector<FrameEvents> FrameEventFinder::finish() {
    if (previous_.empty()) return {};
    for (size_t p = 0; p < luminance_.size(); ++p)
        area_.complete(static_cast<uint32_t>(p),
                       direction_bit(end_turns(luminance_[p]), GENERAL_RISE) |
                           direction_bit(end_turns(colour_[p]), RED_TO));
    record_completed();
    return std::move(frames_);
}
