/*
 * Keeps each pixel's area bits, the counts per direction and a ring of recently joined pixels in
 * step as transitions complete and frames pass. complete() moves a pixel to its new area by way of
 * leave(), and next_frame(), called once after a frame's completions, retires the expired ones.
 */
#include "flash_area.h"

namespace {

constexpr uint8_t kind_bits(int kind) {
    return uint8_t(3u << (2 * kind));
}

// The one direction of `kind` set in `bits`.
int direction_of(uint8_t bits, int kind) {
    return 2 * kind + ((bits >> (2 * kind + 1)) & 1);
}

}  // namespace

FlashArea::FlashArea(size_t pixels, int frames_kept)
    : frames_kept_(frames_kept), mask_(pixels, 0), joined_(frames_kept) {
    for (auto& frames : joined_on_) frames.assign(pixels, -1);
}

void FlashArea::leave(uint32_t p, int kind) {
    uint8_t bits = mask_[p] & kind_bits(kind);
    if (!bits) return;
    --in_area_[direction_of(bits, kind)];
    mask_[p] &= uint8_t(~kind_bits(kind));
}

void FlashArea::complete(uint32_t p, uint8_t directions) {
    if (!directions) return;
    for (int kind = 0; kind < 2; ++kind) {
        uint8_t bits = directions & kind_bits(kind);
        if (!bits) continue;
        leave(p, kind);
        mask_[p] |= bits;
        ++in_area_[direction_of(bits, kind)];
        ++completing_[direction_of(bits, kind)];
        joined_on_[kind][p] = frame_;
    }
    mask_[p] |= uint8_t(directions << COMPLETING_SHIFT);
    joined_[frame_ % frames_kept_].push_back(p);
}

// The completing bits are cleared before frame_ advances, while the index still points at this
// frame's slot.
void FlashArea::next_frame() {
    for (uint32_t p : joined_[frame_ % frames_kept_])
        mask_[p] &= uint8_t(~(0xFu << COMPLETING_SHIFT));
    completing_ = {};
    ++frame_;
    // The slot now due holds the pixels that joined frames_kept frames ago.
    std::vector<uint32_t>& oldest = joined_[frame_ % frames_kept_];
    // A pixel that has joined again since has a later joined_on_ and stays. With 3 frames kept, a
    // join on frame 2 ends on frame 5 unless renewed.
    const int32_t joined_then = frame_ - frames_kept_;
    for (uint32_t p : oldest)
        for (int kind = 0; kind < 2; ++kind)
            if (joined_on_[kind][p] == joined_then) leave(p, kind);
    oldest.clear();
}
