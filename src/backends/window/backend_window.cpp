// Window back end: an SDL2 full-screen window at the desktop's own resolution
// with a GL compatibility context, fulfilling runtime/backend.h. The virtual
// screen is scaled into it with its shape kept. Its parts:
//   window_open.cpp    SDL's video, the window and its GL context
//   swap_pacing.cpp    swaps that keep the timeline's rate on any display
//   viewer_input.cpp   keys and mouse as commands; when the bar and pointer show
//   transport_bar.cpp  the bar drawn over the presented picture
//   sdl_keys.cpp       SDL's keys in the program's own codes
//   backends/common/   what it shares with the page: letterbox, pacing rule,
//                      playback keys, the held picture
//   backends/sdl/      SDL's clock, pointer and GL loader; the SDL mixer
#include <SDL.h>

#include <csignal>
#include <cstdint>
#include <string>

#include "backends/sdl/audio_sdl.h"
#include "backends/common/held_picture.h"
#include "backends/common/letterbox.h"
#include "backends/window/swap_pacing.h"
#include "backends/window/viewer_input.h"
#include "backends/window/window_open.h"
#include "backends/window/window_refresh.h"
#include "gl/gl.h"
#include "runtime/backend.h"
#include "runtime/key_codes.h"

namespace {

struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    int escape_presses = 0;
    SwapPacing pacing;
    bool windowed = false;
    bool every_refresh = false;
};
Window win;
Viewer viewer;
double assumed_refresh_hz = 0;  // a test's stand-in for the display's rate

void swap(int out_w, int out_h, int width, int height) {
    blit_letterboxed(width, height, out_w, out_h);
    if (viewer.controls_used) draw_bar_over(viewer, width, height, out_w, out_h);
    uint64_t start = SDL_GetPerformanceCounter();
    SDL_GL_SwapWindow(win.window);
    note_swap_duration(win.pacing, start);
}

// F is the window's own; the playback keys are the viewer's.
bool take_key(const SDL_KeyboardEvent& key) {
    if (key.keysym.sym == SDLK_f && !key.repeat) {
        toggle_full_screen(win.window);
        return true;
    }
    return take_transport_key(viewer, key);
}

// Escape, closing the window or a quit request ends the run.
void pump_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) ++win.escape_presses;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)
            ++win.escape_presses;
        if (event.type == SDL_KEYDOWN && !event.key.repeat && event.key.keysym.sym == SDLK_ESCAPE)
            ++win.escape_presses;
        else if (event.type == SDL_KEYDOWN && take_key(event.key))
            show_bar_a_while(viewer);
        if (event.type == SDL_MOUSEMOTION) take_mouse_motion(viewer, event.motion);
        if (event.type == SDL_MOUSEBUTTONDOWN) take_click(viewer, event.button, win.window);
    }
}

}  // namespace

void backend_use_window(bool window) {
    win.windowed = window;
}

void backend_use_every_refresh(bool every_refresh) {
    win.every_refresh = every_refresh;
}

void window_assume_refresh(double hz) {
    assumed_refresh_hz = hz;
}

bool backend_open(int width, int height, std::string& error) {
    OpenedWindow opened;
    if (!open_window(width, height, win.windowed, opened, error)) return false;
    win.window = opened.window;
    win.context = opened.context;
    // Where even GL 1.1 comes through the loader, the clears below need the table.
    std::string missing;
    if (gl_api_all_from_loader() && !gl_api_load(backend_gl_proc, missing)) {
        backend_close();
        return false;
    }
    win.pacing = pacing_for_display(opened.mode, assumed_refresh_hz, win.every_refresh);
    win.escape_presses = 0;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(win.window);
    glClear(GL_COLOR_BUFFER_BIT);
    error.clear();
    return true;
}

void backend_close() {
    audio_close();
    viewer = Viewer{};
    if (win.context) SDL_GL_DeleteContext(win.context);
    if (win.window) SDL_DestroyWindow(win.window);
    win.context = nullptr;
    win.window = nullptr;
    // SDL_Quit gives the stop signals back to the system, and the demo is ending
    // anyway: a close request from here on must not turn a clean end into a kill.
    std::signal(SIGTERM, SIG_IGN);
    std::signal(SIGINT, SIG_IGN);
    SDL_Quit();
}

// Once the viewer has used a control, each picture is kept for a pause.
void backend_present(unsigned framebuffer, int width, int height) {
    if (viewer.controls_used) {
        hold_picture(viewer.held, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    }
    int out_w = 0, out_h = 0;
    SDL_GL_GetDrawableSize(win.window, &out_w, &out_h);
    if (win.pacing.pace_swaps) wait_for_frame_slot(win.pacing);
    swap(out_w, out_h, width, height);
    if (hold_frame(win.pacing))
        while (swap_again(win.pacing)) swap(out_w, out_h, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void backend_present_again(unsigned framebuffer, int width, int height) {
    if (!viewer.held.kept) return;
    int out_w = 0, out_h = 0;
    SDL_GL_GetDrawableSize(win.window, &out_w, &out_h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, viewer.held.framebuffer);
    if (win.pacing.pace_swaps) wait_for_frame_slot(win.pacing);
    swap(out_w, out_h, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

int backend_take_presses(int key) {
    pump_events();
    if (key != KEY_ESCAPE) return 0;
    int presses = win.escape_presses;
    win.escape_presses = 0;
    return presses;
}

void backend_play(const AudioClip* clip, int64_t start_frame) {
    audio_play(clip, start_frame);
}

void backend_stop_sounds() {
    audio_stop_all();
}

void backend_pause_sounds(bool paused) {
    audio_freeze(paused);
}

bool backend_prepare_open(double) {
    return true;
}

// SDL's device is let go with the clock: the sound plays again at once.
void backend_clock_held(bool) {}

int32_t backend_sound_played_ms() {
    return 0;
}

FrameRate backend_frame_rate() {
    return win.pacing.rate.fps;
}

bool backend_take_command(TransportCommand& command) {
    if (viewer.commands.empty()) return false;
    command = viewer.commands.front();
    viewer.commands.pop_front();
    return true;
}

void backend_show_transport(const TransportView& view) {
    viewer.view = view;
    viewer.cuts.assign(view.cuts_ms, view.cuts_ms + view.cut_count);
    viewer.view.cuts_ms = nullptr;
}
