// What the app's playback controls ask of the runtime beyond the scenes'
// interface: the viewer's commands, the transport bar's contents and a sound
// started part way through.
#pragma once

#include <cstdint>

#include "runtime/backend.h"

struct Sound;

bool take_transport_command(TransportCommand& command);
void show_transport(const TransportView& view);
// A clock that follows frames starts again from frame 0 (a run begun afresh
// reads the times a fresh start reads); a real clock goes on.
void restart_frame_clock();
// Whether frames wait for a display on a clock of its own, and so have time
// left over once drawn; not on a clock that follows the frames.
bool frames_have_time_left_over();
// Starts a sound `ms` milliseconds into it (nothing past its end).
void play_sound_from(const Sound* sound, int32_t ms);
// Freezes the sounds playing where they are (silence, nothing advances), or
// lets them go on; stop_sounds drops them, frozen or not.
void pause_sounds(bool paused);
// How far the sound has played since the clock stood still, once it plays
// again (backend_sound_played_ms).
int32_t sound_played_ms();
