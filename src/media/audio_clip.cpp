/*
 * Converts decoded float samples to 16-bit stereo blocks on one thread while another mixes them.
 * Blocks are created when first written, and the `ready` counter is raised after the samples are
 * in place, so the mixer reads finished frames without a lock.
 */
#include "media/audio_clip.h"

#include <algorithm>

namespace {

int16_t to_pcm16(float v) {
    // Full scale is 32767 and the fraction is cut off: 0.5 gives 16383.5, stored as 16383.
    float scaled = v * 32767.0f;
    if (!(scaled > -32768.0f)) return -32768;  // also NaN from a damaged packet
    if (scaled > 32767.0f) return 32767;
    return static_cast<int16_t>(scaled);
}

int16_t* block_for_writing(AudioClip& clip, int64_t frame) {
    const auto index = static_cast<size_t>(frame / CLIP_BLOCK_FRAMES);
    auto& block = clip.blocks[index];
    if (!block) {
        // make_unique zeroes the block, so frames skipped inside it are silent; it is published
        // only after that.
        block = std::make_unique<int16_t[]>(CLIP_BLOCK_FRAMES * 2);
        clip.shared_blocks[index].store(block.get(), std::memory_order_release);
    }
    return block.get();
}

}  // namespace

void clip_allocate(AudioClip& clip, int rate, int64_t frames) {
    clip.rate = rate;
    clip.frames = frames;
    // Rounds up: 65537 frames need two blocks.
    const auto count = static_cast<size_t>((frames + CLIP_BLOCK_FRAMES - 1) / CLIP_BLOCK_FRAMES);
    clip.blocks.clear();
    clip.blocks.resize(count);
    clip.shared_blocks = std::make_unique<std::atomic<const int16_t*>[]>(count);
    for (size_t i = 0; i < count; ++i) clip.shared_blocks[i].store(nullptr);
    clip.ready.store(0, std::memory_order_relaxed);
}

void clip_write(AudioClip& clip, int64_t start, const float* const* pcm, int channels,
                int64_t count) {
    const int64_t ready = clip.ready.load(std::memory_order_relaxed);
    // With 100 frames ready, a write of 50 at frame 80 stores 100 to 129, starting at pcm index
    // 20. A write that starts past `ready` makes the gap before it ready as silence, for good.
    const int64_t from = std::max(start, ready), to = std::min(start + count, clip.frames);
    if (from >= to) return;
    const float* left = pcm[0];
    const float* right = pcm[channels > 1 ? 1 : 0];
    for (int64_t frame = from; frame < to;) {
        int16_t* block = block_for_writing(clip, frame);
        const int64_t block_end = std::min(to, (frame / CLIP_BLOCK_FRAMES + 1) * CLIP_BLOCK_FRAMES);
        for (; frame < block_end; ++frame) {
            int16_t* out = block + (frame % CLIP_BLOCK_FRAMES) * 2;
            out[0] = to_pcm16(left[frame - start]);
            out[1] = to_pcm16(right[frame - start]);
        }
    }
    // Publishes the samples above to the mixer thread.
    clip.ready.store(to, std::memory_order_release);
}

void clip_mix_into(const AudioClip& clip, int64_t start, int16_t* dest, int64_t count) {
    // Pairs with the release store in clip_write.
    const int64_t ready = clip.ready.load(std::memory_order_acquire);
    const int64_t from = std::max<int64_t>(start, 0), to = std::min(start + count, ready);
    for (int64_t frame = from; frame < to;) {
        const int64_t block_end = std::min(to, (frame / CLIP_BLOCK_FRAMES + 1) * CLIP_BLOCK_FRAMES);
        const int16_t* block =
            clip.shared_blocks[static_cast<size_t>(frame / CLIP_BLOCK_FRAMES)].load(
                std::memory_order_acquire);
        if (!block) {
            // Skips the missing block in one step: from frame 70000 to 131072, or to the end of
            // the request.
            frame = block_end;
            continue;
        }
        for (; frame < block_end; ++frame) {
            const int16_t* in = block + (frame % CLIP_BLOCK_FRAMES) * 2;
            int16_t* out = dest + (frame - start) * 2;
            // The sum is an int, so 30000 + 10000 reaches the clamp as 40000 and becomes 32767.
            out[0] = static_cast<int16_t>(std::clamp(out[0] + in[0], -32768, 32767));
            out[1] = static_cast<int16_t>(std::clamp(out[1] + in[1], -32768, 32767));
        }
    }
}
