// What the rest of a run reads of what its earlier frames left, for a landing
// on any frame of a log that reaches the run's last frame. From a landing on,
// the run draws every frame, and nothing is carried past the last frame: the
// run ends there, or its next pass starts afresh with black textures. So a
// landing needs exactly the texels (and pixels) a later frame reads before it
// writes them again, often far fewer than every texel ever written. Worked out
// once, walking back from the last frame, a few frames at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "seek/needs_walk.h"
#include "seek/seek.h"

struct LaterReads {
    int64_t every = 1;            // frames between kept points
    std::vector<SeekNeeds> kept;  // kept[k]: needed before frame k * every
    int64_t next = -1;            // the next frame to walk back; -1 when done
    bool begun = false;
    SeekNeeds walking;
};

// Starts the walk over `log`, which must hold every frame of the run.
void later_reads_begin(LaterReads& reads, const SurveyLog& log, int64_t every);
// Walks back up to `frames` frames; true once the walk has reached frame 0.
bool later_reads_step(LaterReads& reads, const SurveyLog& log, int64_t frames);
bool later_reads_done(const LaterReads& reads);
// What the frames from `frame` on need of what the frames before it left
// (the walk done).
SeekNeeds later_reads_before(const LaterReads& reads, const SurveyLog& log, int64_t frame);
