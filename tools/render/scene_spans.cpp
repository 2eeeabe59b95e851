/*
 * Collects a run's frames into one span per scene and prints them as two tables. SceneSpans::add
 * either extends the newest span or opens another, so the list stays in the order the scenes ran.
 * Both printers only read that list: the scene log works from the frame numbers and clock
 * readings, the benchmark mainly from the draw times. Frame counts come from each span's first and
 * last frame, so they are right only if frames are added in order and without gaps.
 */
#include "scene_spans.h"

#include <algorithm>
#include <cstdio>

#include "backends/offscreen/offscreen.h"

namespace {

// Takes a copy because nth_element reorders it. The list must not be empty, which print_timing_row
// checks before calling.
double median(std::vector<double> values) {
    size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + middle, values.end());
    if (values.size() % 2 == 1) return values[middle];
    double upper = values[middle];
    // With an even count, nth_element has left nothing larger than the upper middle value in front
    // of it, so the largest of that front part is the lower middle. For 4, 1, 3, 2 the upper is 3,
    // the lower 2 and the median 2.5.
    double lower = *std::max_element(values.begin(), values.begin() + middle);
    return (lower + upper) / 2;
}

void print_timing_row(std::FILE* out, const std::string& name, const std::vector<double>& ms) {
    // An empty list has no median or maximum to take, so the row shows a count of 0 and dashes.
    if (ms.empty()) {
        std::fprintf(out, "%-8s %7d %10s %10s\n", name.c_str(), 0, "-", "-");
        return;
    }
    std::fprintf(out, "%-8s %7zu %10.2f %10.2f\n", name.c_str(), ms.size(), median(ms),
                 *std::max_element(ms.begin(), ms.end()));
}

}  // namespace

void SceneSpans::add(int64_t frame, const FrameRecord& record, double draw_ms) {
    // Testing `ended` as well as the scene number gives a scene that finishes and starts again at
    // once a second span instead of stretching the first.
    if (spans_.empty() || spans_.back().scene != record.scene || spans_.back().ended)
        spans_.push_back(SceneSpan{record.scene, frame, frame, 0, false, {}});
    // Taken after the push_back above, which may move the vector's elements and would leave an
    // earlier reference dangling.
    SceneSpan& span = spans_.back();
    span.last_frame = frame;
    // This and the next line overwrite on each frame, so the span ends up with its final frame's
    // values.
    span.end_test_ms = record.end_test_ms;
    span.ended = record.last;
    // A time of 0 counts as a measurement. An untimed frame still extends the span but adds no
    // sample.
    if (draw_ms >= 0) span.draw_ms.push_back(draw_ms);
}

std::string scene_name(int scene) {
    return scene == CLOSING_LOOP ? "closing" : std::to_string(scene);
}

void print_scene_log(std::FILE* out, const std::vector<SceneSpan>& spans, FrameRate fps) {
    std::fprintf(out, "%-8s %8s %8s %10s %10s %10s %7s\n", "scene", "first", "last", "first_s",
                 "last_s", "end_test_s", "frames");
    bool cut_short = false;
    for (const SceneSpan& span : spans) {
        int64_t first_ms = frame_ms(span.first_frame, fps);
        int64_t last_ms = frame_ms(span.last_frame, fps);
        std::fprintf(out, "%-8s %8lld %8lld %10s %10s %10s %7lld%s\n",
                     scene_name(span.scene).c_str(), static_cast<long long>(span.first_frame),
                     static_cast<long long>(span.last_frame), seconds_text(first_ms).c_str(),
                     seconds_text(last_ms).c_str(), seconds_text(span.end_test_ms).c_str(),
                     static_cast<long long>(span.last_frame - span.first_frame + 1),
                     span.ended ? "" : " *");
        // One unfinished span is enough to print the footnote that explains the star.
        cut_short = cut_short || !span.ended;
    }
    if (cut_short) std::fprintf(out, "* the run stopped before this scene's end\n");
}

void print_bench(std::FILE* out, const std::vector<SceneSpan>& spans, double first_frame_ms,
                 double wall_seconds) {
    std::fprintf(out, "%-8s %7s %10s %10s\n", "scene", "frames", "median_ms", "max_ms");
    // Pools the samples themselves, since the median of the whole run can't be worked out from the
    // scenes' medians.
    std::vector<double> all;
    for (const SceneSpan& span : spans) {
        if (span.draw_ms.empty()) continue;
        print_timing_row(out, scene_name(span.scene), span.draw_ms);
        all.insert(all.end(), span.draw_ms.begin(), span.draw_ms.end());
    }
    print_timing_row(out, "all", all);
    std::fprintf(out, "start-up and first frame: %.1f ms\n", first_frame_ms);
    // Counts frames from the span bounds, both ends included, so 120 to 179 is 60 frames. Untimed
    // frames count too, so this total can exceed the one in the "all" row.
    size_t frames = 0;
    for (const SceneSpan& span : spans)
        frames += static_cast<size_t>(span.last_frame - span.first_frame + 1);
    std::fprintf(out, "total wall time: %.2f s for %zu frames (%.1f frames/s)\n", wall_seconds,
                 frames, wall_seconds > 0 ? static_cast<double>(frames) / wall_seconds : 0.0);
}

// Splits with integer division, so nothing is rounded, and pads the remainder to three digits:
// 2050 gives 2 and 50, printed as "2.050".
std::string seconds_text(int64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(ms / 1000),
                  static_cast<long long>(ms % 1000));
    return text;
}
