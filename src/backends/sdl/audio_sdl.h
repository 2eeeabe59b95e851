#pragma once

#include <cstdint>

struct AudioClip;

// Starts a clip on a new channel of the SDL audio output at `start_frame`
// (sample frames from the clip's start), opening the device on first use. The
// channel runs on the device's clock from then on, whether or not the clip is
// decoded that far yet, so what it plays stays in step with the time since it
// started. Without a device, says so once and stays silent.
void audio_play(const AudioClip* clip, int64_t start_frame);
// Drops every channel and lets go of a freeze; the device stays open.
void audio_stop_all();
// Frozen, the output is silence and no channel advances; let go, each goes on
// from the sample it had reached.
void audio_freeze(bool frozen);
void audio_close();
