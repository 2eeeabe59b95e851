#include "runtime/sound_start.h"

#include <algorithm>
#include <vector>

#include "media/file_bytes.h"

Sound::~Sound() {
    stop = true;
    if (worker.joinable()) worker.join();
}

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

const AudioClip* sound_clip(const Sound* sound) {
    return sound;
}
