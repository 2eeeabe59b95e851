#pragma once

#include <cstdint>

struct AudioClip;

// Starts a clip on a new channel of the SDL audio output, opening the device on
// first use. Without a device, says so once and stays silent.
// Playing starts at sample frame `start_frame` of the clip.
void audio_play(const AudioClip* clip, int64_t start_frame);
void audio_close();
