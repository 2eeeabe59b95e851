// Everything one run of the timeline carries from frame to frame, in one
// place. The grid survey's thread runs the timeline beside the viewer's run, so
// each run has its own (gl/run_local.h); a checkpoint copies `carried` whole.
// What is not here is not the run's: the display's screen, the capture
// textures and the dimming's kept frames belong to the display and are drawn
// only by the viewer's run; the GL table and the survey's recorder keep their
// own run-local state in the rooms below this one (gl/gl_table.h,
// seek/survey_recorder.h), which cannot see this struct.
#pragma once

#include <cstdint>

#include "gl/run_local.h"
#include "runtime/run/seek_run.h"
#include "runtime/run_snapshot.h"

struct Presenting {
    // The timeline time of the frame the next flip presents (dim_flashes.h).
    int32_t next_ms = INT32_MIN;  // none
};

struct RunState {
    RuntimeSnapshot carried;  // what the frames' drawing and random numbers change
    Presenting presenting;
    seek_run::SeekRun seek;
};
extern RUN_LOCAL RunState run;
