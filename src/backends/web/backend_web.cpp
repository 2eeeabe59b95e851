// Browser back end: the page's canvas with a WebGL2 context under Emscripten's
// fixed-function emulation (canvas_gl.cpp), the browser's clock and keys
// through Emscripten's HTML5 interface, and the page's own Web Audio for sound
// (page_sound.cpp). The canvas fills the browser window (the page's
// style) and its drawing buffer follows that size, so the virtual screen is
// letterboxed into whatever the window is; the page paces frames itself.
// The viewer's keys and the page's transport bar (web/page.js) become playback
// commands here; the bar itself is the page's, drawn over the canvas.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

#include "backends/common/held_picture.h"
#include "backends/common/letterbox.h"
#include "backends/common/refresh_pacing.h"
#include "backends/common/transport_keys.h"
#include "backends/web/browser_keys.h"
#include "backends/web/canvas_gl.h"
#include "gl/gl.h"
#include "runtime/backend.h"
#include "runtime/key_codes.h"

namespace {

struct Page {
    bool open = false;
    int escape_presses = 0;
    std::deque<TransportCommand> commands;
    bool holding = false;  // the viewer has used a control: keep each presented picture
    HeldPicture held;
    // What the page's bar was last given; length -1: nothing yet.
    TransportView shown{.length_ms = -1};
    std::vector<int32_t> shown_cuts;
    // Decided for the refresh the page measured (60 Hz until it hands one over).
    RefreshPacing pacing = pacing_for_refresh(60, 0, false);
};
Page page;

void queue_command(TransportKind kind, double value, bool repeat) {
    queue_transport(page.commands, {kind, value}, repeat);
}

// The viewer's keys, as they come; web/page/keys.js keeps the same ones from
// the browser, and none while the page is not playing.
EM_BOOL take_key(int, const EmscriptenKeyboardEvent* event, void*) {
    const bool repeat = event->repeat;
    const KeyPress press{
        browser_key(static_cast<int>(event->keyCode), event->location == DOM_KEY_LOCATION_NUMPAD),
        event->ctrlKey || event->altKey || event->metaKey};
    if (press.key == Key::escape) {
        if (!repeat) ++page.escape_presses;
    } else if (std::optional<TransportCommand> command = transport_key(press, repeat)) {
        queue_command(command->kind, command->value, repeat);
    }
    return EM_FALSE;
}

}  // namespace

void backend_use_window(bool) {}

// The page reads ?every-refresh itself.
void backend_use_every_refresh(bool) {}

void* backend_gl_proc(const char* name) {
    return canvas_gl_proc(name);
}

// The page's style hides the pointer over the canvas while it plays.
void backend_hide_pointer() {}

uint32_t backend_millisecs() {
    return static_cast<uint32_t>(emscripten_get_now());
}

// A real clock goes on by itself while frames pass unshown.
void backend_skip_frame() {}

bool backend_clock_follows_frames() {
    return false;
}

void backend_set_frame(int64_t) {}

// The context and what Emscripten sets up on it take longer than a task may
// on a phone.
bool backend_prepare_open(double budget_ms) {
    return canvas_gl_prepare(budget_ms);
}

bool backend_open(int, int, std::string& error) {
    error = "Unable to create graphics";
    if (!canvas_gl_open()) return false;
    page.open = true;
    page.escape_presses = 0;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, take_key);
    int out_w = 0, out_h = 0;
    fit_canvas_to_window(out_w, out_h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    error.clear();
    return true;
}

void backend_close() {
    backend_stop_sounds();
    if (page.open)
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    page.open = false;
    canvas_gl_close();
}

// The browser shows the canvas when control returns to it; nothing to swap.
void backend_present(unsigned framebuffer, int width, int height) {
    int out_w = 0, out_h = 0;
    fit_canvas_to_window(out_w, out_h);
    blit_letterboxed(width, height, out_w, out_h);
    if (page.holding) hold_picture(page.held, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

int backend_take_presses(int key) {
    if (key != KEY_ESCAPE) return 0;
    int presses = page.escape_presses;
    page.escape_presses = 0;
    return presses;
}

// The frame rate the program decided for the page's refresh: a seek runs its
// frames at it too.
FrameRate backend_frame_rate() {
    return page.pacing.fps;
}

// The page measures the display's refresh while it waits for its click and
// hands it over here, once; the program decides the pacing by the window's
// rule and hands it back in one piece (Module.afterglowPacing: the frame rate
// as num, den, then the least and most refreshes a frame is shown for), which
// the page paces its frames by.
extern "C" EMSCRIPTEN_KEEPALIVE void afterglow_take_refresh(double refresh_hz,
                                                            double uncertainty_hz,
                                                            int every_refresh) {
    page.pacing = pacing_for_refresh(refresh_hz, uncertainty_hz, every_refresh != 0);
    const RefreshPacing& p = page.pacing;
    EM_ASM({ Module.afterglowPacing = Array.of($0, $1, $2, $3); }, static_cast<double>(p.fps.num),
           static_cast<double>(p.fps.den), p.refreshes_least, p.refreshes_most);
}

// Whether the page keeps a key from the browser (browser_keys.h).
extern "C" EMSCRIPTEN_KEEPALIVE int afterglow_viewer_key(int key_code, int keypad) {
    return browser_viewer_key(key_code, keypad != 0);
}

// The page's transport bar and taps (web/page.js).
extern "C" EMSCRIPTEN_KEEPALIVE void afterglow_toggle_pause() {
    queue_command(TransportKind::toggle_pause, 0, false);
}

extern "C" EMSCRIPTEN_KEEPALIVE void afterglow_seek_fraction(double fraction) {
    queue_command(TransportKind::jump_to_fraction, fraction, false);
}

// The browser's media controls (web/page/media.js): a headset's or keyboard's
// media keys and a lock screen move the run as the arrows and Page Up and
// Page Down do.
extern "C" EMSCRIPTEN_KEEPALIVE void afterglow_jump_by(double ms) {
    queue_command(TransportKind::jump_by_ms, ms, false);
}

extern "C" EMSCRIPTEN_KEEPALIVE void afterglow_scene_step(int forward) {
    queue_command(forward ? TransportKind::next_scene : TransportKind::previous_scene, 0, false);
}

bool backend_take_command(TransportCommand& command) {
    if (page.commands.empty()) return false;
    // The first command waits one frame: from now on each presented picture is
    // kept, so a pause has one to show again.
    page.holding = true;
    if (!page.held.kept) return false;
    command = page.commands.front();
    page.commands.pop_front();
    return true;
}

// Hands the page what changed; it draws the bar only while the bar shows.
void backend_show_transport(const TransportView& view) {
    if (!std::equal(view.cuts_ms, view.cuts_ms + view.cut_count, page.shown_cuts.begin(),
                    page.shown_cuts.end())) {
        page.shown_cuts.assign(view.cuts_ms, view.cuts_ms + view.cut_count);
        EM_ASM({ Module.afterglowPage.transport.setCuts(HEAP32.slice($0 >> 2, ($0 >> 2) + $1)); },
               view.cuts_ms, view.cut_count);
    }
    const TransportView& shown = page.shown;
    if (view.position_ms == shown.position_ms && view.length_ms == shown.length_ms &&
        view.scene == shown.scene && view.paused == shown.paused && view.looping == shown.looping &&
        view.dimmed == shown.dimmed)
        return;
    page.shown = view;
    EM_ASM({ Module.afterglowPage.transport.update($0, $1, $2, $3, $4, $5); }, view.position_ms,
           view.length_ms, view.scene, view.paused, view.looping, view.dimmed);
}

// The held picture letterboxed again (the canvas may have changed size); the
// virtual screen itself before any picture was held.
void backend_present_again(unsigned framebuffer, int width, int height) {
    int out_w = 0, out_h = 0;
    fit_canvas_to_window(out_w, out_h);
    if (page.held.kept) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, page.held.framebuffer);
        blit_letterboxed(page.held.width, page.held.height, out_w, out_h);
    } else {
        blit_letterboxed(width, height, out_w, out_h);
        // Paused by the page before any command was taken (a hidden page):
        // this picture is the one to keep, and the viewer's resume waits on it.
        if (page.holding) hold_picture(page.held, width, height);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}
