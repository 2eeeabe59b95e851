#include <deque>

#include "audio_clip.h"
#include "backend.h"
#include "fast_forward.h"
#include "load_error.h"
#include "platform.h"
#include "sound_file.h"

struct Sound : AudioClip {};

namespace {
std::deque<Sound> sounds;  // released with the process
}

const Sound* load_sound(const std::string& path, int /*flags*/) {
    SoundData data;
    std::string reason;
    if (!decode_ogg(path, data, reason)) {
        set_load_error(path + ": " + reason);
        return nullptr;
    }
    Sound sound;
    sound.rate = data.rate;
    sound.samples = std::move(data.samples);
    sounds.push_back(std::move(sound));
    return &sounds.back();
}

void play_sound(const Sound* sound) {
    if (sound && !fast_forward_holds_sound(sound)) backend_play(sound, 0);
}
