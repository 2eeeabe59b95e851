#pragma once

struct AudioClip;

// Starts a clip on a new channel of the SDL audio output, opening the device on
// first use. Without a device, says so once and stays silent.
void audio_play(const AudioClip* clip);
void audio_close();
