// The browser's entry point. Everything is opened and loaded before the page
// offers its start button; the click starts the music and the clock together
// (browsers allow sound only after a gesture), then the page runs a frame per
// refresh, or 60 a second on a display faster than 85 Hz. Escape or the
// timeline's end shows the end screen, whose button plays the whole timeline
// again. The page may pass --start S.
#include <memory>
#include <string>
#include <vector>

#include "app/arguments.h"
#include "app/demo.h"
#include "app/startup.h"
#include "backends/system/failure_report.h"
#include "backends/system/page.h"
#include "runtime/runtime.h"
#include "runtime/seek_control.h"
#include "runtime/sound_start.h"

namespace {

struct WebRun {
    std::unique_ptr<DemoState> state;
    std::vector<int32_t> seek_ms;
    TimelineCursor cursor;
};
WebRun web;

// Frames passed over by a seek are not shown: they run back to back.
bool next_frame() {
    do {
        if (timeline_frame(*web.state, web.cursor)) return false;
    } while (seeking());
    return true;
}

void play();

void run_ended() {
    stop_sounds();
    page_show_end([] {
        rewind_run(*web.state);
        web.seek_ms.clear();
        play();
    });
}

void play() {
    web.cursor = TimelineCursor{};
    if (begin_run(*web.state, web.seek_ms, true))
        page_run_frames(next_frame, run_ended);
    else
        run_ended();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    DemoArguments parsed = parse_arguments(args);
    if (!parsed.error.empty()) {
        report_failure("afterglow: " + parsed.error);
        return EXIT_BAD_ARGUMENTS;
    }
    if (parsed.start_at_ms > 0) web.seek_ms.push_back(parsed.start_at_ms);
    web.state = std::make_unique<DemoState>();
    int status = open_and_load(*web.state);
    if (status != 0) return status;
    page_wait_for_start(play, sound_clip(web.state->house)->rate);
    return 0;
}
