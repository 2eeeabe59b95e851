// The seek's steps as the rest of the runtime takes them: the display's flip,
// the sound and the clock ask here what a running seek makes of a frame.
#pragma once

#include <cstdint>

struct AudioClip;

// The clock every millisecs() reading comes from: the back end's, or the
// virtual one while a seek runs on a back end whose clock does not follow frames.
uint32_t runtime_clock();
// Called by flip: whether this frame is shown, and the step to the next frame.
bool seek_shows_frame();
// Whether this frame's picture is the one a run drawing every frame shows.
bool seek_frame_is_whole();
void seek_next_frame();
// Holds back a sound started while a seek runs; true when it was held.
bool seek_holds_sound(const AudioClip* clip);
// While a grid survey runs, the viewer's key presses stay where they are.
bool seek_mutes_keys();
// Forgets any seek in progress (a new display).
void seek_reset();
// The viewport the effects' quads cover, in pixels.
void seek_set_viewport(int width, int height);
