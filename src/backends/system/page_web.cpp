#include <emscripten.h>

#include <utility>

#include "backends/system/page.h"

namespace {

std::function<void()> on_start, on_play_again, on_done;
std::function<bool()> on_frame;

void animation_frame() {
    if (on_frame()) return;
    emscripten_cancel_main_loop();
    on_frame = nullptr;
    if (on_done) on_done();
}

}  // namespace

// Called by the page's buttons.
extern "C" EMSCRIPTEN_KEEPALIVE void afterglow_start() {
    if (on_start) std::exchange(on_start, nullptr)();
}

extern "C" EMSCRIPTEN_KEEPALIVE void afterglow_play_again() {
    if (on_play_again) std::exchange(on_play_again, nullptr)();
}

void page_wait_for_start(std::function<void()> start) {
    on_start = std::move(start);
    EM_ASM(Module.afterglowPage.showStart());
}

void page_run_frames(std::function<bool()> frame, std::function<void()> done) {
    on_frame = std::move(frame);
    on_done = std::move(done);
    EM_ASM(Module.afterglowPage.showPlaying());
    // 0: the browser's own refresh (requestAnimationFrame); no endless loop, so
    // the caller returns to the browser at once.
    emscripten_set_main_loop(animation_frame, 0, 0);
}

void page_show_end(std::function<void()> play_again) {
    on_play_again = std::move(play_again);
    EM_ASM(Module.afterglowPage.showEnd());
}
