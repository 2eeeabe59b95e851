/*
 * Times jumps in the offscreen demo and measures the memory of a looping run. run_playback_bench
 * picks the benchmark from the arguments; each one fills an OffscreenConfig, hands it over before
 * run_demo, and watches the run through an observer called with frame records. The observer
 * decides when enough has happened and ends the run by moving an Escape key to the current frame
 * index.
 */
#include "playback_bench.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <random>

#include "app/demo.h"
#include "app/grid_run.h"
#include "app/timeline_length.h"
#include "backends/offscreen/offscreen.h"
#include "runtime/runtime.h"

namespace {

constexpr int32_t PLAYED_MS = 60000;
constexpr int RANDOM_JUMPS = 30;
// Rising, so that each jump lands beyond the one before; in another order a later one could fall
// in a stretch already surveyed.
constexpr double FAR_FRACTIONS[] = {0.5, 0.6, 0.7, 0.8, 0.9, 1.0};

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
long status_kb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string name;
    long kb = 0;
    // Takes the first word of a line and skips the rest if it is not the field. The -1 below means
    // that the field or the file was not found.
    while (status >> name) {
        if (name == std::string(field) + ":") {
            status >> kb;
            return kb;
        }
        status.ignore(1 << 10, '\n');
    }
    return -1;
}

// Nearest rank on a sorted copy: of 30 values, p 0.9 gives 0.9 * 29 + 0.5 = 26.6, so index 26. The
// list must not be empty, as size() - 1 would wrap around.
double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(p * (values.size() - 1) + 0.5)];
}

void print_timings(const char* title, const std::vector<JumpTiming>& jumps) {
    std::vector<double> totals;
    JumpTiming sum;
    for (const JumpTiming& j : jumps) {
        totals.push_back(j.total_ms());
        sum.survey_ms += j.survey_ms, sum.plan_ms += j.plan_ms;
        sum.silent_ms += j.silent_ms, sum.drawn_ms += j.drawn_ms;
        sum.silent_frames += j.silent_frames, sum.drawn_frames += j.drawn_frames;
    }
    const double n = static_cast<double>(jumps.size());
    std::printf("%s: %zu jumps, ms from command to frame shown: median %.1f, p90 %.1f, max %.1f\n",
                title, jumps.size(), percentile(totals, 0.5), percentile(totals, 0.9),
                percentile(totals, 1.0));
    std::printf("  mean split: survey %.1f, plan %.1f, silent running %.1f (%.0f frames), "
                "drawing %.1f (%.1f frames)\n",
                sum.survey_ms / n, sum.plan_ms / n, sum.silent_ms / n, sum.silent_frames / n,
                sum.drawn_ms / n, sum.drawn_frames / n);
    for (const JumpTiming& j : jumps)
        std::printf("    frame %6lld: %7.1f ms (survey %.1f, silent %.1f, drawn %.1f x %lld)\n",
                    static_cast<long long>(j.target), j.total_ms(), j.survey_ms, j.silent_ms,
                    j.drawn_ms, static_cast<long long>(j.drawn_frames));
}

// Starts a minute in, then jumps at random within that minute, a few frames
// apart; then far forward, each past all the grid run has surveyed.
int bench_jumps() {
    OffscreenConfig config;
    std::mt19937 random(2026);
    // The upper bound is the share of the timeline played: for a timeline of 240000 ms it would be
    // 60000 / 240000 = 0.25.
    std::uniform_real_distribution<double> within(0.0, static_cast<double>(PLAYED_MS) / timeline_length_ms());
    int64_t presented = 4;
    // These jumps go out at counts 4, 8 and so on to 120; the far ones follow at 124 to 144.
    for (int i = 0; i < RANDOM_JUMPS; ++i, presented += 4)
        config.commands.push_back({presented, {TransportKind::jump_to_fraction, within(random)}});
    for (double fraction : FAR_FRACTIONS) {
        config.commands.push_back({presented, {TransportKind::jump_to_fraction, fraction}});
        presented += 4;
    }
    // A time no run reaches; the observer sets the real one when all 36 timings are in.
    config.keys.push_back({INT64_MAX, KEY_ESCAPE});
    offscreen_configure(config);
    auto observe = [&](const FrameRecord&) {
        if (jump_timings().size() == RANDOM_JUMPS + std::size(FAR_FRACTIONS))
            offscreen_reschedule_keys({{offscreen_frame_index(), KEY_ESCAPE}});
    };
    int status = run_demo(observe, {PLAYED_MS});
    const std::vector<JumpTiming>& all = jump_timings();
    // Both groups need at least one jump, since print_timings takes percentiles and divides by the
    // count.
    if (all.size() <= RANDOM_JUMPS) return 1;
    std::vector<JumpTiming> near(all.begin(), all.begin() + RANDOM_JUMPS);
    std::vector<JumpTiming> far(all.begin() + RANDOM_JUMPS, all.end());
    print_timings("within the minute played", near);
    print_timings("far forward, past all surveyed", far);
    const JumpTiming& last = all.back();
    // The checkpoint count is worked out from the frames: 3600 surveyed frames give 3600 / 60 + 1
    // = 61.
    std::printf("grid survey: %zu frames, %zu ops, %.1f MB; checkpoints: %zu of %.1f kB each\n",
                last.log_frames, last.log_ops, last.log_bytes / 1e6, last.log_frames / 60 + 1,
                (sizeof(RunCheckpoint) + sizeof(DemoState)) / 1e3);
    std::printf("peak resident memory: %ld kB\n", status_kb("VmHWM"));
    return status;
}

// Passes of a looping run, with the resident memory after each.
int bench_loop(int passes, int64_t fps) {
    OffscreenConfig config;
    config.fps = {fps, 1};
    offscreen_configure(config);
    int pass = 0;
    auto observe = [&](const FrameRecord& record) {
        // Escape in the next pass's first frame: a new pass starts the frame count again.
        if (pass == passes) offscreen_reschedule_keys({{offscreen_frame_index(), KEY_ESCAPE}});
        if (record.scene != 29 || !record.last) return;
        std::printf("pass %d: resident %ld kB\n", ++pass, status_kb("VmRSS"));
        std::fflush(stdout);
    };
    return run_demo(observe, {}, false, true);
}

// The whole text must be the number, so "10x" fails. out may be changed even when the answer is
// false.
bool whole_number(const std::string& text, int lo, int hi, int& out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && out >= lo && out <= hi;
}

}  // namespace

// True means the arguments were dealt with, bad ones included, and main exits with status.
// --bench-jumps with anything after it is not taken here and goes to parse_options, which refuses
// it.
bool run_playback_bench(const std::vector<std::string>& args, int& status) {
    if (args.size() == 1 && args[0] == "--bench-jumps") {
        status = bench_jumps();
        return true;
    }
    if (args.empty() || args[0] != "--bench-loop") return false;
    int passes = 0, fps = 0;
    if (args.size() != 3 || !whole_number(args[1], 1, 1000, passes) ||
        !whole_number(args[2], 1, 1000, fps)) {
        std::fprintf(stderr, "afterglow-render: --bench-loop wants passes and frames a second, "
                             "such as --bench-loop 10 10\n");
        status = 2;
        return true;
    }
    status = bench_loop(passes, fps);
    return true;
}
