// afterglow-render: the demo rendered offscreen on an exact virtual clock, to a
// video with its music, to PNG frames, to a scene log, to a benchmark table or
// to a report of its flashes.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "flash_job.h"
#include "options.h"
#include "playback_bench.h"
#include "render_job.h"
#include "app/playback.h"
#include "runtime/dim_flashes.h"

namespace {

template <class Job>
int prepare_and_run(const RenderOptions& options) {
    Job job(options);
    std::string error;
    if (!job.prepare(error)) {
        std::fprintf(stderr, "afterglow-render: %s\n", error.c_str());
        return EXIT_FAILED;
    }
    return job.run();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (std::find(args.begin(), args.end(), "--version") != args.end()) {
        std::printf("afterglow-render %s\n", AFTERGLOW_VERSION);
        return 0;
    }
    if (int status = 0; run_playback_bench(args, status)) return status;
    ParsedOptions parsed = parse_options(args);
    if (parsed.options.help) {
        std::fputs(usage_text(), stdout);
        return 0;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "afterglow-render: %s (see --help)\n", parsed.error.c_str());
        return EXIT_BAD_ARGUMENTS;
    }
    set_dim_flashes(parsed.options.dim_flashes);
    // Nobody jumps in a render: a survey beside it would only take processor time and memory.
    playback_surveys_on_thread(false);
    if (!parsed.options.flash_report.empty()) return prepare_and_run<FlashJob>(parsed.options);
    return prepare_and_run<RenderJob>(parsed.options);
}
