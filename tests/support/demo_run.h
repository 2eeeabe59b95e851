// Runs the whole demo on the offscreen back end with the virtual clock, keeping
// the per-frame timeline records and the frames a test asks for.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "app/timeline.h"
#include "offscreen_harness.h"

struct DemoRun {
    int status = -1;
    std::vector<FrameRecord> records;      // one per drawn frame, in order
    std::map<int64_t, Screenshot> frames;  // the kept frames by frame index
};

struct DemoRunOptions {
    int64_t fps_num = 60, fps_den = 1;
    uint32_t clock_origin_ms = 0;
    std::vector<ScriptedKey> keys;
    // Which frames to keep, by frame index and its timeline record; frames are
    // kept only when this is set and says yes.
    std::function<bool(int64_t frame, const FrameRecord& record)> keep;
    // Stops the run (as Escape would) after the first frame for which this says yes.
    std::function<bool(const FrameRecord& record)> stop_after;
    // Scene times to seek to: only the frames at those times and every frame
    // after the last are shown (and kept); records come from every frame.
    std::vector<int32_t> seek_ms;
    // As a start time from the command line: past the last frame's start means that frame.
    bool clamp_to_last_frame = false;
};

// Seeking here runs the whole timeline without drawing: every record, no pixels.
constexpr int32_t PAST_THE_END_MS = 160000;

DemoRun run_offscreen_demo(const DemoRunOptions& options);

// Frame index of the last frame of each scene (1..29), from the records.
std::map<int, int64_t> last_frames(const DemoRun& run);

// Start-up as the program does it before its first frame: opened and loaded,
// then the first pass begun. Returns 0 or the exit status.
int start_up_for_test(DemoState& state);
