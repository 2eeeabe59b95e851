// Sounds are decoded in the background: loading checks the file and decodes
// its first piece, a thread decodes the rest while the clip already plays.
#include <algorithm>
#include <deque>

#include "backend.h"
#include "fast_forward.h"
#include "file_bytes.h"
#include "load_error.h"
#include "platform.h"
#include "prefetch.h"
#include "sound_start.h"

Sound::~Sound() {
    stop = true;
    if (worker.joinable()) worker.join();
}

namespace {

std::deque<std::unique_ptr<Sound>> sounds;  // released with the process

void decode_rest(Sound* sound) {
    while (!sound->stop && decode_ogg_piece(*sound->decoder, *sound)) {
    }
    sound->decoder.reset();
}

}  // namespace

SoundStart start_sound(const std::string& path) {
    auto sound = std::make_unique<Sound>();
    std::vector<uint8_t> bytes;
    std::string reason;
    OggDecoderPtr decoder;
    if (read_file_bytes(path, bytes, reason)) decoder = open_ogg(std::move(bytes), *sound, reason);
    // The first audio decides whether the file is usable (damage before any
    // audio leaves none); half a second more gives the thread a head start on
    // the device.
    bool more = decoder != nullptr;
    while (more && sound->ready.load() < std::min<int64_t>(sound->frames, sound->rate / 2))
        more = decode_ogg_piece(*decoder, *sound);
    if (sound->ready.load() == 0)
        return {nullptr, path + ": " + (decoder ? "no audio in file" : reason)};
    if (more) sound->decoder = std::move(decoder);
    return {std::move(sound), {}};
}

const Sound* load_sound(const std::string& path, int /*flags*/) {
    SoundStart start;
    if (!take_prefetched_sound(path, start)) start = start_sound(path);
    if (!start.sound) {
        set_load_error(start.error);
        return nullptr;
    }
    Sound* sound = sounds.emplace_back(std::move(start.sound)).get();
    if (sound->decoder) {
#ifdef __EMSCRIPTEN__
        // A page served as plain files gets no threads: the rest is decoded
        // now, while the page waits for its start click anyway.
        decode_rest(sound);
#else
        sound->worker = std::thread(decode_rest, sound);
#endif
    }
    return sound;
}

const AudioClip* sound_clip(const Sound* sound) {
    return sound;
}

void play_sound(const Sound* sound) {
    if (sound && !fast_forward_holds_sound(sound)) backend_play(sound, 0);
}

void stop_sounds() {
    backend_stop_sounds();
}
