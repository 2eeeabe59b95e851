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

#include "runtime/frame_grid.h"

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
FrameRate seek_frame_rate();

// The frame grid: frame i reads seek_frame_ms(i) after the start, at the rate
// frames advance at on this display.
int64_t seek_frame_at(int32_t ms);  // the first frame at or after `ms`
int32_t seek_frame_ms(int64_t frame);
// Ends a survey or replay cut short (Escape, the run ending): GL live and told
// the drawing state, the clock real again from where it had got to, nothing
// held back started.
void seek_abandon();
// A paused run: the clock stands still, and goes on from there when let go,
// `ms_on` further (as far as the sound has played meanwhile).
void hold_clock(bool held, uint32_t ms_on = 0);
