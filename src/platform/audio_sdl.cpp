// A small mixer on SDL audio: every played clip gets its own channel; channels
// are summed with saturation and dropped when they end. Nothing loops.
#include "audio_sdl.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "audio_clip.h"

namespace {

// The clip is borrowed: the callback reads its samples until the channel is dropped, so it must
// stay alive and unchanged that long.
struct Channel {
    const AudioClip* clip;
    size_t position;  // in samples, both channels counted
};

struct Output {
    SDL_AudioDeviceID device = 0;
    int rate = 0;
    // Set when opening fails, so later plays return at once without another try or message;
    // audio_close clears it.
    bool failed = false;
    std::vector<Channel> channels;
};
Output out;

// SDL calls this on its audio thread with the device locked, which is why audio_play takes the
// same lock to add a channel. `length` is in bytes: 512 stereo frames are 2048 bytes, or 1024
// samples.
void mix(void*, Uint8* stream, int length) {
    auto* dest = reinterpret_cast<int16_t*>(stream);
    size_t count = static_cast<size_t>(length) / sizeof(int16_t);
    std::fill(dest, dest + count, 0);
    for (Channel& ch : out.channels) {
        const auto& samples = ch.clip->samples;
        // The subtraction cannot wrap: audio_play only adds channels that start inside their clip,
        // and finished ones are erased below.
        size_t n = std::min(count, samples.size() - ch.position);
        for (size_t i = 0; i < n; ++i) {
            // Summed as int, so 30000 + 10000 is clamped to 32767 instead of wrapping negative.
            int sum = dest[i] + samples[ch.position + i];
            dest[i] = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
        }
        ch.position += n;
    }
    std::erase_if(out.channels,
                  [](const Channel& ch) { return ch.position >= ch.clip->samples.size(); });
}

bool open_device(int rate) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;  // about 12 ms at 44.1 kHz: sound starts right away
    want.callback = mix;
    SDL_AudioSpec have{};
    // With 0 as the allowed changes, SDL converts to the hardware's format itself and `mix` can
    // count on 16-bit stereo.
    out.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (out.device == 0) return false;
    out.rate = rate;
    // SDL opens devices paused.
    SDL_PauseAudioDevice(out.device, 0);
    return true;
}

}  // namespace

void audio_play(const AudioClip* clip, int64_t start_frame) {
    if (!clip || clip->samples.empty() || out.failed) return;
    if (out.device == 0 && !open_device(clip->rate)) {
        out.failed = true;
        std::fprintf(stderr, "afterglow: no audio output (%s); playing on without sound\n",
                     SDL_GetError());
        return;
    }
    SDL_LockAudioDevice(out.device);
    // Frames to samples: frame 100 is index 200. A negative start plays from the beginning.
    size_t start = static_cast<size_t>(std::max<int64_t>(start_frame, 0)) * 2;
    if (start < clip->samples.size()) out.channels.push_back(Channel{clip, start});
    SDL_UnlockAudioDevice(out.device);
}

void audio_close() {
    // Closing comes first: once it returns the callback no longer runs, so the channels can be
    // cleared without the lock.
    if (out.device != 0) SDL_CloseAudioDevice(out.device);
    out.device = 0;
    out.channels.clear();
    out.failed = false;
}
