// Browser back end: SDL2's Emscripten drivers on the page's canvas, a WebGL2
// context under Emscripten's fixed-function emulation, and the page's own Web
// Audio for sound (web/page.js): each clip is copied once into an AudioBuffer
// and played by an AudioBufferSourceNode, which the audio thread feeds without
// waiting on the main thread. The canvas fills the browser window (the page's
// style) and its drawing buffer follows that size, so the virtual screen is
// letterboxed into whatever the window is; the page paces frames itself.
// The viewer's keys and the page's transport bar (web/page.js) become playback
// commands here; the bar itself is the page's, drawn over the canvas.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>
#include <vector>

#include "backends/sdl/held_picture.h"
#include "backends/sdl/letterbox.h"
#include "backends/sdl/refresh_pacing.h"
#include "backends/sdl/transport_keys.h"
#include "backends/web/browser_keys.h"
#include "gl/gl.h"
#include "media/audio_clip.h"
#include "runtime/backend.h"

namespace {

constexpr const char* CANVAS = "#canvas";

struct Page {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    int escape_presses = 0;
    std::vector<const AudioClip*> clips;  // by the page's number for each
    std::deque<TransportCommand> commands;
    bool holding = false;  // the viewer has used a control: keep each presented picture
    HeldPicture held;
    // What the page's bar was last given; length -1: nothing yet.
    TransportView shown{.length_ms = -1};
    std::vector<int32_t> shown_cuts;
};
Page page;

void queue_command(TransportKind kind, double value, bool repeat) {
    queue_transport(page.commands, {kind, value}, repeat);
}

// The viewer's keys; web/page.js keeps the same ones from the browser.
void queue_key(const SDL_Keysym& key, bool repeat) {
    if (std::optional<TransportCommand> command = transport_key(key, repeat))
        queue_command(command->kind, command->value, repeat);
}

// The drawing buffer at the canvas's displayed size in device pixels.
void fit_canvas_to_window(int& out_w, int& out_h) {
    double css_w = 0, css_h = 0;
    emscripten_get_element_css_size(CANVAS, &css_w, &css_h);
    double ratio = emscripten_get_device_pixel_ratio();
    int want_w = static_cast<int>(std::lround(css_w * ratio));
    int want_h = static_cast<int>(std::lround(css_h * ratio));
    emscripten_get_canvas_element_size(CANVAS, &out_w, &out_h);
    if (want_w > 0 && want_h > 0 && (want_w != out_w || want_h != out_h)) {
        emscripten_set_canvas_element_size(CANVAS, want_w, want_h);
        out_w = want_w;
        out_h = want_h;
    }
}

void pump_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type != SDL_KEYDOWN) continue;
        if (event.key.keysym.sym == SDLK_ESCAPE) {
            if (!event.key.repeat) ++page.escape_presses;
        } else {
            queue_key(event.key.keysym, event.key.repeat != 0);
        }
    }
}

// The page's number for the clip, handing it over the first time: on the web
// a clip is decoded whole while the page waits for its click, so every frame
// below `ready` is final; blocks lost to damage stay silent. -1: no sound.
int page_clip(const AudioClip* clip) {
    auto known = std::find(page.clips.begin(), page.clips.end(), clip);
    if (known != page.clips.end()) return static_cast<int>(known - page.clips.begin());
    int number = EM_ASM_INT({ return Module.afterglowPage.sound.addClip($0, $1); }, clip->rate,
                            static_cast<int>(clip->frames));
    if (number < 0) return -1;
    const int64_t ready = clip->ready.load(std::memory_order_acquire);
    std::vector<float> left(CLIP_BLOCK_FRAMES), right(CLIP_BLOCK_FRAMES);
    for (int64_t first = 0; first < ready; first += CLIP_BLOCK_FRAMES) {
        const int16_t* block =
            clip->shared_blocks[static_cast<size_t>(first / CLIP_BLOCK_FRAMES)].load(
                std::memory_order_acquire);
        if (!block) continue;
        const int64_t count = std::min(CLIP_BLOCK_FRAMES, ready - first);
        // As SDL converts for Web Audio.
        for (int64_t i = 0; i < count; ++i) {
            left[i] = block[2 * i] / 32768.0f;
            right[i] = block[2 * i + 1] / 32768.0f;
        }
        EM_ASM(
            {
                Module.afterglowPage.sound.fillClip($0, $1,
                                                    HEAPF32.subarray($2 >> 2, ($2 >> 2) + $4),
                                                    HEAPF32.subarray($3 >> 2, ($3 >> 2) + $4));
            },
            number, static_cast<int>(first), left.data(), right.data(), static_cast<int>(count));
    }
    page.clips.resize(std::max<size_t>(page.clips.size(), number + 1));
    page.clips[number] = clip;
    return number;
}

}  // namespace

void backend_use_window(bool) {}

// The page reads ?every-refresh itself.
void backend_use_every_refresh(bool) {}

bool backend_open(int width, int height, std::string& error) {
    error = "Unable to create graphics";
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) return false;
    // WebGL2 (blits, RGB8 render buffers); no antialiasing, which WebGL would
    // refuse as a blit target, and no alpha, so the page never shows through.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    page.window = SDL_CreateWindow("afterglow", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   width, height, SDL_WINDOW_OPENGL);
    if (page.window) page.context = SDL_GL_CreateContext(page.window);
    if (!page.context) {
        backend_close();
        return false;
    }
    page.escape_presses = 0;
    int out_w = 0, out_h = 0;
    fit_canvas_to_window(out_w, out_h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    error.clear();
    return true;
}

void backend_close() {
    backend_stop_sounds();
    if (page.context) SDL_GL_DeleteContext(page.context);
    if (page.window) SDL_DestroyWindow(page.window);
    page.context = nullptr;
    page.window = nullptr;
    SDL_Quit();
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
    pump_events();
    if (key != 27) return 0;
    int presses = page.escape_presses;
    page.escape_presses = 0;
    return presses;
}

// The page measures the display's refresh while it waits for its click and
// paces the frames by it (afterglow_pacing). A seek runs its frames at that
// rate too.
void backend_frame_rate(int64_t& num, int64_t& den) {
    num = EM_ASM_INT({ return Module.afterglowPage.frameRate()[0]; });
    den = EM_ASM_INT({ return Module.afterglowPage.frameRate()[1]; });
}

void backend_play(const AudioClip* clip, int64_t start_frame) {
    if (!clip || start_frame >= clip->frames) return;
    int number = page_clip(clip);
    if (number < 0) return;
    EM_ASM({ Module.afterglowPage.sound.play($0, $1); }, number,
           static_cast<int>(std::max<int64_t>(start_frame, 0)));
}

void backend_stop_sounds() {
    EM_ASM(Module.afterglowPage.sound.stopAll());
}

void backend_pause_sounds(bool paused) {
    EM_ASM({ Module.afterglowPage.sound.freeze($0); }, paused);
}

// The page paces its frames by the window's rule, given the refresh it has
// measured: field 0 and 1 the frame rate as num / den, 2 and 3 the least and
// most refreshes a frame is shown for.
extern "C" EMSCRIPTEN_KEEPALIVE int afterglow_pacing(double refresh_hz, double uncertainty_hz,
                                                    int every_refresh, int field) {
    const RefreshPacing pacing = pacing_for_refresh(refresh_hz, uncertainty_hz, every_refresh != 0);
    const int64_t fields[] = {pacing.fps_num, pacing.fps_den, pacing.refreshes_least,
                              pacing.refreshes_most};
    return field >= 0 && field < 4 ? static_cast<int>(fields[field]) : 0;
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

bool backend_take_command(TransportCommand& command) {
    pump_events();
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
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}
