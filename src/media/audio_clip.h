// Decoded sound as interleaved 16-bit stereo, stored in fixed-size blocks so a
// decoder thread can fill it while the mixer already plays it. The length and
// rate are fixed before the clip is shared; frames below `ready` are final and
// readable from any thread. Frames never written (not decoded yet, lost to
// damage, past an early end of the stream) read as silence, so every decoded
// frame always sounds at its own position in the stream.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

struct AudioClip {
    int rate = 0;
    int64_t frames = 0;
    std::vector<std::unique_ptr<int16_t[]>> blocks;  // the writer's; null: silence
    // The same blocks for the mixer: a block left out by damage can be created
    // later while the mixer reads past it.
    std::unique_ptr<std::atomic<const int16_t*>[]> shared_blocks;
    std::atomic<int64_t> ready{0};
};

constexpr int64_t CLIP_BLOCK_FRAMES = 65536;

// Sets the rate and length; every frame silent and nothing ready.
void clip_allocate(AudioClip& clip, int rate, int64_t frames);
// Writes `count` frames of planar float samples at frame `start` (mono becomes
// both sides, channels past two are dropped) and makes everything up to their
// end ready. Frames already ready or outside the clip are left alone.
void clip_write(AudioClip& clip, int64_t start, const float* const* pcm, int channels,
                int64_t count);
// Adds frames [start, start + count) of the clip into interleaved stereo `dest`,
// saturating; frames that are not ready, or outside the clip, add nothing.
void clip_mix_into(const AudioClip& clip, int64_t start, int16_t* dest, int64_t count);
