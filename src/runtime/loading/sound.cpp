// Sounds are decoded in the background: loading checks the file and decodes
// its first piece, a thread decodes the rest while the clip already plays.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>

#include "runtime/backend.h"
#include "runtime/decoder_thread.h"
#include "runtime/loading/load_error.h"
#include "runtime/prefetch.h"
#include "runtime/run/seek_steps.h"
#include "runtime/runtime.h"
#include "runtime/sound_start.h"

namespace {

std::deque<std::unique_ptr<Sound>> sounds;  // released with the process
std::deque<Sound*> undecoded;               // what decode_sounds_for has left, oldest first

#ifndef __EMSCRIPTEN__
void decode_rest(Sound* sound) {
    while (!sound->stop && decode_ogg_piece(*sound->decoder, *sound)) {
    }
    sound->decoder.reset();
}
#endif

}  // namespace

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
        // in slices (decode_sounds_for) before the page offers its start click.
        undecoded.push_back(sound);
#else
        std::string reason;
        if (!start_decoder_thread(sound, decode_rest, reason)) {
            // Slower to start, but the music is whole.
            std::fprintf(stderr,
                         "afterglow: cannot start the music's decoding thread (%s); "
                         "decoding it all now\n",
                         reason.c_str());
            decode_rest(sound);
        }
#endif
    }
    return sound;
}

bool decode_sounds_for(double ms) {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
    while (!undecoded.empty()) {
        Sound* sound = undecoded.front();
        if (sound->stop || !decode_ogg_piece(*sound->decoder, *sound)) {
            sound->decoder.reset();
            undecoded.pop_front();
        } else if (std::chrono::steady_clock::now() >= until) {
            return true;
        }
    }
    return false;
}

void play_sound(const Sound* sound) {
    if (sound && !seek_holds_sound(sound)) backend_play(sound, 0);
}

void stop_sounds() {
    backend_stop_sounds();
}
