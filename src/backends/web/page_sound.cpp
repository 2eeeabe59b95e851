// The page's own Web Audio for the program's sound (web/page/sound.js): each
// clip is copied once into an AudioBuffer and played by an
// AudioBufferSourceNode, which the audio thread feeds without waiting on the
// main thread.
#include <emscripten.h>

#include <algorithm>
#include <vector>

#include "media/audio_clip.h"
#include "runtime/backend.h"

namespace {

std::vector<const AudioClip*> clips;  // by the page's number for each

// The page's number for the clip, handing it over the first time: on the web
// a clip is decoded whole while the page waits for its click, so every frame
// below `ready` is final; blocks lost to damage stay silent. -1: no sound.
int page_clip(const AudioClip* clip) {
    auto known = std::find(clips.begin(), clips.end(), clip);
    if (known != clips.end()) return static_cast<int>(known - clips.begin());
    int number = EM_ASM_INT({ return Module.afterglowPage.sound.addClip($0, $1); }, clip->rate,
                            static_cast<int>(clip->frames));
    if (number < 0) return -1;
    const int64_t ready = clip->ready.load(std::memory_order_acquire);
    std::vector<float> left(CLIP_BLOCK_FRAMES), right(CLIP_BLOCK_FRAMES);
    for (int64_t first = 0; first < ready; first += CLIP_BLOCK_FRAMES) {
        const int16_t* block =
            clip->shared_blocks[static_cast<size_t>(first / CLIP_BLOCK_FRAMES)].load(
                std::memory_order_acquire);
        if (!block) continue;
        const int64_t count = std::min(CLIP_BLOCK_FRAMES, ready - first);
        // To [-1, 1), as SDL converts for the window.
        for (int64_t i = 0; i < count; ++i) {
            left[i] = block[2 * i] / 32768.0f;
            right[i] = block[2 * i + 1] / 32768.0f;
        }
        EM_ASM(
            {
                Module.afterglowPage.sound.fillClip($0, $1,
                                                    HEAPF32.subarray($2 >> 2, ($2 >> 2) + $4),
                                                    HEAPF32.subarray($3 >> 2, ($3 >> 2) + $4));
            },
            number, static_cast<int>(first), left.data(), right.data(), static_cast<int>(count));
    }
    clips.resize(std::max<size_t>(clips.size(), number + 1));
    clips[number] = clip;
    return number;
}

}  // namespace

void backend_play(const AudioClip* clip, int64_t start_frame) {
    if (!clip || start_frame >= clip->frames) return;
    int number = page_clip(clip);
    if (number < 0) return;
    EM_ASM({ Module.afterglowPage.sound.play($0, $1); }, number,
           static_cast<int>(std::max<int64_t>(start_frame, 0)));
}

void backend_stop_sounds() {
    EM_ASM(Module.afterglowPage.sound.stopAll());
}

void backend_pause_sounds(bool paused) {
    EM_ASM({ Module.afterglowPage.sound.freeze($0); }, paused);
}

void backend_clock_held(bool held) {
    EM_ASM({ Module.afterglowPage.sound.clockHeld($0); }, held);
}

int32_t backend_sound_played_ms() {
    return EM_ASM_INT({ return Module.afterglowPage.sound.playedMs(); });
}
