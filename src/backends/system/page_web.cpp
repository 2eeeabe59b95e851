#include <emscripten.h>

#include <utility>

#include "backends/system/page.h"

namespace {

std::function<void()> on_start, on_play_again, on_done, after_slices;
std::function<bool()> on_frame, on_slice;

}  // namespace

// Called by the page's buttons.
extern "C" EMSCRIPTEN_KEEPALIVE void afterglow_start() {
    if (on_start) std::exchange(on_start, nullptr)();
}

extern "C" EMSCRIPTEN_KEEPALIVE void afterglow_play_again() {
    if (on_play_again) std::exchange(on_play_again, nullptr)();
}

// Called by the page on each refresh its pacing lets a timeline frame run;
// 0 once the run is over.
extern "C" EMSCRIPTEN_KEEPALIVE int afterglow_frame() {
    if (!on_frame) return 0;
    // What Emscripten's own main loop does before each frame: the GL emulation
    // swaps its sets of scratch vertex buffers.
    EM_ASM({
        if (GL.newRenderingFrameStarted) GL.newRenderingFrameStarted();
    });
    if (on_frame()) return 1;
    on_frame = nullptr;
    if (on_done) std::exchange(on_done, nullptr)();
    return 0;
}

// Called by the page in a task of its own while it returns 1.
extern "C" EMSCRIPTEN_KEEPALIVE int afterglow_slice() {
    if (!on_slice) return 0;
    if (on_slice()) return 1;
    on_slice = nullptr;
    if (after_slices) std::exchange(after_slices, nullptr)();
    return 0;
}

void page_run_slices(std::function<bool()> slice, std::function<void()> done) {
    on_slice = std::move(slice);
    after_slices = std::move(done);
    EM_ASM(Module.afterglowPage.runSlices());
}

bool page_dims_flashes() {
    return EM_ASM_INT({ return Module.afterglowPage.dimFlashes() ? 1 : 0; }) != 0;
}

void page_wait_for_start(std::function<void()> start, int sound_rate) {
    on_start = std::move(start);
    EM_ASM(Module.afterglowPage.showStart($0), sound_rate);
}

void page_run_frames(std::function<bool()> frame, std::function<void()> done) {
    on_frame = std::move(frame);
    on_done = std::move(done);
    // The page's own animation-frame loop: the caller returns to the browser at once.
    EM_ASM({
        Module.afterglowPage.showPlaying();
        Module.afterglowPage.runFrames();
    });
}

void page_show_end(std::function<void()> play_again) {
    on_play_again = std::move(play_again);
    EM_ASM(Module.afterglowPage.showEnd());
}

void page_refuse_start(int last_second) {
    EM_ASM(Module.afterglowPage.refuseStart($0), last_second);
}
