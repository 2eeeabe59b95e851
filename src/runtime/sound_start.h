// The part of loading a sound that needs neither the audio device nor the
// program's list of sounds, so that start-up can do it ahead on another thread.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "media/audio_clip.h"
#include "media/sound_file.h"

struct Sound : AudioClip {
    OggDecoderPtr decoder;  // what is left of the stream, for the worker
    std::atomic<bool> stop{false};
    std::thread worker;

    ~Sound();
};

// The file read and opened and its first half second decoded, or no sound and
// the message load_error() gives for it.
struct SoundStart {
    std::unique_ptr<Sound> sound;
    std::string error;
};
SoundStart start_sound(const std::string& path);

// The clip a loaded sound plays.
const AudioClip* sound_clip(const Sound* sound);
