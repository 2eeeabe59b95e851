// The browser's entry point. Everything is opened and loaded before the page
// offers its start button, the display, the pictures and the music in slices
// of about SLICE_MS that leave the page free in between; the click starts the music
// and the clock together (browsers allow sound only after a gesture), then
// the page runs a frame per refresh, or 60 a second on a display faster than
// 85 Hz. Escape or the timeline's end shows the end screen, whose button plays
// the whole timeline again from a fresh start. The viewer's keys, the bar and
// touch pause, jump, step, loop and dim it (app/playback.h). The page may pass
// --start S and --loop; its start screen's switch turns dimmed flashing lights
// on. The page pauses the run itself when it is hidden or its sound stalls.
#include <emscripten.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/arguments.h"
#include "app/demo.h"
#include "app/playback.h"
#include "app/startup.h"
#include "app/timeline.h"
#include "backends/system/page.h"
#include "runtime/dim_flashes.h"
#include "runtime/runtime.h"
#include "runtime/seek_control.h"
#include "runtime/sound_start.h"

namespace {

// Under the 50 ms a task may take before a page counts as blocked on a phone,
// whose processor takes about four times as long: a 20 ms slice here was 81 ms
// in the audit's mobile profile.
constexpr double SLICE_MS = 8;

struct WebRun {
    std::unique_ptr<DemoState> state;
    std::vector<int32_t> seek_ms;
    bool looping = false;
    std::unique_ptr<Playback> playback;
    bool display_open = false;
    size_t load_step = 0;
    double load_step_ms = 0;  // what the last picture took
    bool loaded = false;  // the pictures and the music's start
    int status = 0;  // of loading: not 0 once it failed and said so
};
WebRun web;

// The display (its context in steps, then the rest in a slice of its own),
// then pictures while the next one, taking as long as the last, fits in
// SLICE_MS, then the music's decoding; false when all is in or loading failed.
bool load_slice() {
    const double began = emscripten_get_now();
    const double until = began + SLICE_MS;
    if (!web.display_open) {
        if (!prepare_graphics(SLICE_MS)) return true;
        web.display_open = true;
        web.status = open_display();
        return web.status == 0;
    }
    for (double now = began; !web.loaded && web.status == 0 &&
                             (now == began || now + web.load_step_ms < until);) {
        web.status = load_next(*web.state, web.load_step, web.loaded);
        const double then = emscripten_get_now();
        web.load_step_ms = then - now;
        now = then;
    }
    if (web.status != 0) return false;
    return !web.loaded || decode_sounds_for(until - emscripten_get_now());
}

// Frames passed over by a seek are not shown: they run back to back.
bool next_frame() {
    do {
        if (playback_step(*web.playback)) return false;
    } while (seeking());
    return true;
}

void play(bool again);

void run_ended() {
    web.looping = web.playback->looping;
    stop_sounds();
    page_show_end([] { play(true); });
}

void play(bool again) {
    if (!again) set_dim_flashes(page_dims_flashes());
    if (again)
        web.playback = play_again(*web.state, web.looping);
    else if (begin_run(*web.state, web.seek_ms, true))
        web.playback = start_playback(*web.state, web.looping);
    else
        return run_ended();
    // A start time's music starts once its seek has landed, on a running context.
    if (again || web.seek_ms.empty()) playback_await_sound(*web.playback);
    page_run_frames(next_frame, run_ended);
}

}  // namespace

// The bar's pause (backends/web/backend_web.cpp), queued for the next frame.
extern "C" void afterglow_toggle_pause();

// The page hidden (its frames stop while its music would go on) or its sound
// stalled: the run pauses now, not at the next frame. A seek begun with the
// run holds the music until its frames have run; the pause waits for them.
extern "C" EMSCRIPTEN_KEEPALIVE void afterglow_pause(int music_lost) {
    if (!web.playback) return;
    if (seeking())
        afterglow_toggle_pause();
    else
        playback_pause(*web.playback, music_lost != 0);
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    DemoArguments parsed = parse_arguments(args);
    if (!parsed.error.empty()) {
        // The page passes a start time and --loop alone: only the start time
        // can be refused, and the page says so in its own words.
        page_refuse_start(end_second(timeline().back().end_b));
        return EXIT_BAD_ARGUMENTS;
    }
    if (parsed.start_at_ms > 0) web.seek_ms.push_back(parsed.start_at_ms);
    web.looping = parsed.loop;
    web.state = std::make_unique<DemoState>();
    page_run_slices(load_slice, [] {
        if (web.status != 0) return;
        page_wait_for_start([] { play(false); }, sound_clip(web.state->house)->rate);
    });
    return 0;
}
