// The fixed sequence of scenes and the frame skeleton they all share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "app/timeline_length.h"
#include "runtime/frame_grid.h"
#include "scenes/demo_state.h"
#include "scenes/scenes.h"

// Form A takes the end test's reading at the top of the frame, form B after cls.
enum class EndForm { A, B };

struct SceneEntry {
    int number;  // 29 is the closing loop
    SceneBody body;
    EndForm form;
    float end_b;              // the scene ends after a frame whose S / 100 > end_b
    SceneSetup setup_before;  // runs once before the scene's first frame, or null
};

constexpr int CLOSING_LOOP = 29;

std::span<const SceneEntry> timeline();

// Whole seconds at which a scene with end constant b ends: the smallest E with E / 100 > b.
int end_second(float b);
bool scene_ends(int32_t t, float b);
// The index of the last frame a run draws on the grid of `rate`.
int64_t last_frame_drawn(FrameRate rate);

// The first frame of each scene, in timeline order, on the grid of `rate`.
std::vector<int64_t> scene_first_frames(FrameRate rate);

// What happened in one frame, for logs, tests and the transport bar.
struct FrameRecord {
    int scene;
    int32_t end_test_ms;  // the reading the end test used
    bool last;            // the scene ended after this frame
    int32_t drawn_ms = 0;  // the reading the scene drew with
};
using FrameObserver = std::function<void(const FrameRecord&)>;

enum class TimelineEnd { finished, escaped, stopped };

// Where a run of the timeline stands between two frames.
struct TimelineCursor {
    std::size_t scene = 0;     // index into timeline()
    bool scene_begun = false;  // its set-up has run
};
// One frame: the scene's set-up if it begins, Escape, body, flip, cls, end test.
// Returns the run's end, or nullopt while there are frames to come. A host that
// must hand control back between frames (a browser) calls this once per frame.
std::optional<TimelineEnd> timeline_frame(DemoState& state, TimelineCursor& cursor,
                                          const FrameObserver& observer = {});
// `stop`, asked after every frame, ends the run early when it says yes.
TimelineEnd run_timeline(DemoState& state, const FrameObserver& observer = {},
                         const std::function<bool()>& stop = {});
