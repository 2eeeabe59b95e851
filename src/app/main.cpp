/*
 * Reads the command line, answers help and version without opening a display, and otherwise hands
 * the settings to run_demo, whose status becomes the exit status.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/arguments.h"
#include "app/demo.h"
#include "backends/system/failure_report.h"
#include "runtime/dim_flashes.h"
#include "runtime/runtime.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    DemoArguments parsed = parse_arguments(args);
    // Checked first, so a bad word wins even beside --help.
    if (!parsed.error.empty()) {
        report_failure("afterglow: " + parsed.error);
        return EXIT_BAD_ARGUMENTS;
    }
    if (parsed.help) {
        std::fputs(demo_usage_text(), stdout);
        return 0;
    }
    if (parsed.version) {
        std::printf("afterglow %s\n", demo_version());
        return 0;
    }
    use_window(parsed.window);
    use_every_refresh(parsed.every_refresh);
    set_dim_flashes(parsed.dim_flashes);
    std::vector<int32_t> seek_ms;
    // Zero adds no seek time, which spares the run its survey.
    if (parsed.start_at_ms > 0) seek_ms.push_back(parsed.start_at_ms);
    return run_demo({}, seek_ms, true, parsed.loop);
}
