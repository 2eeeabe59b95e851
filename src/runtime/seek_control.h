// The runtime's side of a seek (the words are defined in seek/seek.h): the two
// runs of the same frames, each on a virtual clock at the display's frame rate,
// with GL silent where nothing needs drawing.
//
// The rule: a seek is set up before the music starts. A sound started while a
// seek runs is held and started when the seek ends, from where the clock has
// got to by then; a sound started before the seek would play on from the start
// of the skipped frames instead.
#pragma once

#include <cstdint>
#include <vector>

struct AudioClip;

// For the app.
//
// The survey runs every frame up to `last_ms` (milliseconds from now), GL
// silent, recording how texels move; seek_survey_done says when the frame
// after it has begun. The replay, after the caller has put its own state back
// to the start, draws only the frames the targets (milliseconds from then)
// need, shows the targets and runs normally from the last one on, a real clock
// going on from the virtual one.
void seek_survey(int32_t last_ms);
bool seek_survey_done();
void seek_to(const std::vector<int32_t>& targets_ms);
// Whether a survey or a replay is running.
bool seeking();
// How many frames the last replay draws, the targets included.
int64_t seek_frames_drawn();
// The rate a seek runs frames at: the rate they advance at on this display.
void seek_frame_rate(int64_t& num, int64_t& den);

// For the rest of the runtime.
//
// The clock every millisecs() reading comes from: the back end's, or the
// virtual one while a seek runs on a back end whose clock does not follow frames.
uint32_t runtime_clock();
// Called by flip: whether this frame is shown, and the step to the next frame.
bool seek_shows_frame();
void seek_next_frame();
// Holds back a sound started while a seek runs; true when it was held.
bool seek_holds_sound(const AudioClip* clip);
// Forgets any seek in progress (a new display).
void seek_reset();
// The viewport the effects' quads cover, in pixels.
void seek_set_viewport(int width, int height);
