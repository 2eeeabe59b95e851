// Which frames each scene drew in a run, with the time each took to draw;
// the source of both the scene log and the benchmark table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/timeline.h"
#include "options.h"

struct SceneSpan {
    int scene = 0;
    int64_t first_frame = 0, last_frame = 0;
    int32_t end_test_ms = 0;      // the reading the last frame's end test used
    bool ended = false;           // false when the run stopped inside the scene
    std::vector<double> draw_ms;  // wall time of the frames that were timed
};

class SceneSpans {
  public:
    // Frames must arrive in order; `draw_ms` < 0 means the frame was not timed.
    void add(int64_t frame, const FrameRecord& record, double draw_ms);
    const std::vector<SceneSpan>& spans() const { return spans_; }

  private:
    std::vector<SceneSpan> spans_;
};

std::string scene_name(int scene);  // "1".."28", "closing"
// Milliseconds as seconds with three decimals, "12.345".
std::string seconds_text(int64_t ms);
// One line per scene: first and last frame, their clock readings, the end test's reading, frames.
void print_scene_log(std::FILE* out, const std::vector<SceneSpan>& spans, FrameRate fps);
// Milliseconds per frame for each scene (median, max) and the wall time.
void print_bench(std::FILE* out, const std::vector<SceneSpan>& spans, double first_frame_ms,
                 double wall_seconds);
