/*
 * Passes the playback controls on to the back end, turning a start time into a position in the
 * clip.
 */
#include "runtime/playback_control.h"

#include "runtime/sound_start.h"

bool take_transport_command(TransportCommand& command) {
    return backend_take_command(command);
}

void show_transport(const TransportView& view) {
    backend_show_transport(view);
}

void restart_frame_clock() {
    backend_set_frame(0);
}

bool frames_have_time_left_over() {
    return !backend_clock_follows_frames();
}

void play_sound_from(const Sound* sound, int32_t ms) {
    if (!sound || ms < 0) return;
    const AudioClip* clip = sound_clip(sound);
    // Multiplied in 64 bits: 60000 ms at 44100 Hz is 2646000000, past int32_t, before the division
    // makes it 2646000.
    int64_t frame = int64_t{ms} * clip->rate / 1000;
    if (frame < clip->frames) backend_play(clip, frame);
}

void pause_sounds(bool paused) {
    backend_pause_sounds(paused);
}

int32_t sound_played_ms() {
    return backend_sound_played_ms();
}
