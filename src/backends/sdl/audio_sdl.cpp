// A small mixer on SDL audio: every played clip gets its own channel; channels
// are summed with saturation and dropped when they end. Nothing loops.
#include "backends/sdl/audio_sdl.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "media/audio_clip.h"

namespace {

struct Channel {
    const AudioClip* clip;
    int64_t position;  // in sample frames
};

struct Output {
    SDL_AudioDeviceID device = 0;
    int rate = 0;
    bool failed = false;
    bool frozen = false;  // a paused run: silence, and no channel advances
    std::vector<Channel> channels;
};
Output out;

void mix(void*, Uint8* stream, int length) {
    auto* dest = reinterpret_cast<int16_t*>(stream);
    const int64_t frames = length / static_cast<int>(2 * sizeof(int16_t));
    std::fill(dest, dest + frames * 2, 0);
    if (out.frozen) return;
    for (Channel& ch : out.channels) {
        clip_mix_into(*ch.clip, ch.position, dest, frames);
        ch.position += frames;
    }
    std::erase_if(out.channels, [](const Channel& ch) { return ch.position >= ch.clip->frames; });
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
    out.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (out.device == 0) return false;
    out.rate = rate;
    return true;
}

}  // namespace

void audio_play(const AudioClip* clip, int64_t start_frame) {
    if (!clip || start_frame >= clip->frames || out.failed) return;
    if (out.device == 0 && !open_device(clip->rate)) {
        out.failed = true;
        std::fprintf(stderr, "afterglow: no audio output (%s); playing on without sound\n",
                     SDL_GetError());
        return;
    }
    SDL_LockAudioDevice(out.device);
    out.channels.push_back(Channel{clip, std::max<int64_t>(start_frame, 0)});
    SDL_UnlockAudioDevice(out.device);
    // A new device starts paused, so its first buffer already holds the clip.
    SDL_PauseAudioDevice(out.device, 0);
}

void audio_stop_all() {
    if (out.device == 0) {
        out.frozen = false;
        return;
    }
    SDL_LockAudioDevice(out.device);
    out.channels.clear();
    out.frozen = false;
    SDL_UnlockAudioDevice(out.device);
}

void audio_freeze(bool frozen) {
    if (out.device == 0) {
        out.frozen = frozen;
        return;
    }
    SDL_LockAudioDevice(out.device);
    out.frozen = frozen;
    SDL_UnlockAudioDevice(out.device);
}

void audio_close() {
    if (out.device != 0) SDL_CloseAudioDevice(out.device);
    out.device = 0;
    out.channels.clear();
    out.failed = false;
    out.frozen = false;
}
