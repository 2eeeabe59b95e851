// Window back end: an SDL2 full-screen window at the desktop's own resolution
// with a GL compatibility context. The virtual screen is scaled into it with
// its shape kept; swaps wait for the retrace, or are paced where they cannot.
// On a display faster than 85 Hz the timeline runs 60 frames a second
// (backends/sdl/refresh_pacing.h): a frame stays on screen, swapped again,
// until the refresh at which the next one is due.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "backends/sdl/audio_sdl.h"
#include "backends/sdl/held_picture.h"
#include "backends/sdl/letterbox.h"
#include "backends/sdl/refresh_pacing.h"
#include "backends/sdl/transport_keys.h"
#include "backends/window/transport_bar.h"
#include "backends/window/window_refresh.h"
#include "gl/gl.h"
#include "runtime/backend.h"

namespace {

struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    int escape_presses = 0;
    bool pace_swaps = false;
    RefreshPacing pacing;
    double refresh_period_ms = 1000.0 / 60.0;
    double frame_period_ms = 1000.0 / 60.0;  // of the timeline's frames
    uint64_t next_swap_ticks = 0;
    uint64_t next_due_ticks = 0;  // when the frame after the one shown is due
    int quick_swaps = 0;          // consecutive swaps that returned at once: no real vsync
    bool windowed = false;
    bool every_refresh = false;
};
Window win;

// The viewer's side: commands, the bar, and the picture held for a pause.
// Nothing of it acts before the first key or mouse movement.
constexpr Uint32 BAR_SHOWN_MS = 2000;
struct Viewer {
    std::deque<TransportCommand> commands;
    bool touched = false;  // since then every presented picture is held
    Uint32 bar_until = 0;
    bool pointer_shown = false;
    bool mouse_known = false;
    int mouse_x = 0, mouse_y = 0;
    TransportView view;
    std::vector<int32_t> cuts;
    HeldPicture held;
    BarLayout bar{};
    bool bar_drawn = false;  // on the picture last swapped
};
Viewer viewer;

bool bar_visible() {
    return viewer.touched &&
           (viewer.view.paused || !SDL_TICKS_PASSED(SDL_GetTicks(), viewer.bar_until));
}

void show_bar_a_while() {
    viewer.touched = true;
    viewer.bar_until = SDL_GetTicks() + BAR_SHOWN_MS;
}

void toggle_full_screen() {
    bool full = (SDL_GetWindowFlags(win.window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(win.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool take_key(const SDL_KeyboardEvent& key) {
    if (key.keysym.sym == SDLK_f && !key.repeat) {
        toggle_full_screen();
        return true;
    }
    std::optional<TransportCommand> command = transport_key(key.keysym, key.repeat != 0);
    if (command) queue_transport(viewer.commands, *command, key.repeat != 0);
    return command.has_value();
}

// Window points to drawable pixels, y up.
void to_output(int x, int y, int& out_x, int& out_y) {
    int w = 1, h = 1, out_w = 1, out_h = 1;
    SDL_GetWindowSize(win.window, &w, &h);
    SDL_GL_GetDrawableSize(win.window, &out_w, &out_h);
    out_x = x * out_w / std::max(w, 1);
    out_y = out_h - 1 - y * out_h / std::max(h, 1);
}

void take_mouse_motion(const SDL_MouseMotionEvent& motion) {
    // The first report only says where the pointer is; a movement comes after.
    bool moved = viewer.mouse_known && (motion.x != viewer.mouse_x || motion.y != viewer.mouse_y);
    viewer.mouse_known = true;
    viewer.mouse_x = motion.x;
    viewer.mouse_y = motion.y;
    if (moved) show_bar_a_while();
}

void take_click(const SDL_MouseButtonEvent& button) {
    if (button.button != SDL_BUTTON_LEFT || !bar_visible()) return;
    int x = 0, y = 0;
    to_output(button.x, button.y, x, y);
    if (std::optional<double> fraction = bar_fraction_at(viewer.bar, x, y))
        queue_transport(viewer.commands, {TransportKind::jump_to_fraction, *fraction}, false);
    show_bar_a_while();
}

void show_pointer(bool shown) {
    if (shown == viewer.pointer_shown) return;
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    viewer.pointer_shown = shown;
}

// Over the picture just blitted into the window.
void draw_bar_over(int width, int height, int out_w, int out_h) {
    viewer.bar = bar_layout(letterbox_rect(width, height, out_w, out_h));
    viewer.bar_drawn = bar_visible();
    show_pointer(viewer.bar_drawn);
    if (viewer.bar_drawn) draw_transport_bar(viewer.view, viewer.cuts, viewer.bar, out_w, out_h);
}


double assumed_refresh_hz = 0;  // a test's stand-in for the display's rate

// Without a display SDL may fall back to its invisible offscreen driver; that
// is no display at all unless someone asked for that driver on purpose.
bool video_driver_is_real() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    return requested && std::strcmp(requested, driver) == 0;
}

bool desktop_mode_fits(int width, int height, SDL_DisplayMode& mode) {
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    return mode.w >= width && mode.h >= height;
}

void choose_pacing(const SDL_DisplayMode& mode) {
    double refresh_hz = mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    if (assumed_refresh_hz > 0) refresh_hz = assumed_refresh_hz;
    win.pacing = pacing_for_refresh(refresh_hz, 0, win.every_refresh);
    win.refresh_period_ms = 1000.0 / refresh_hz;
    win.frame_period_ms = 1000.0 * win.pacing.fps_den / win.pacing.fps_num;
    win.pace_swaps = SDL_GL_SetSwapInterval(1) != 0 || SDL_GL_GetSwapInterval() != 1;
    win.quick_swaps = 0;
    win.next_swap_ticks = 0;
    win.next_due_ticks = 0;
}

uint64_t ms_to_ticks(double ms) {
    return static_cast<uint64_t>(ms * SDL_GetPerformanceFrequency() / 1000.0);
}

// Sleeps until the next frame slot; used only where swaps do not wait themselves.
// A frame that came late is followed at once by the next, so a passing hiccup
// costs no speed; only a stall of a quarter second begins the slots afresh.
void pace() {
    uint64_t freq = SDL_GetPerformanceFrequency();
    uint64_t period = ms_to_ticks(win.frame_period_ms);
    uint64_t now = SDL_GetPerformanceCounter();
    if (win.next_swap_ticks == 0 || now > win.next_swap_ticks + freq / 4) win.next_swap_ticks = now;
    while (now < win.next_swap_ticks) {
        uint64_t left_ms = (win.next_swap_ticks - now) * 1000 / freq;
        if (left_ms > 1) SDL_Delay(static_cast<Uint32>(left_ms - 1));
        now = SDL_GetPerformanceCounter();
    }
    win.next_swap_ticks += period;
}

void note_swap_duration(uint64_t start) {
    if (win.pace_swaps) return;
    double ms = (SDL_GetPerformanceCounter() - start) * 1000.0 / SDL_GetPerformanceFrequency();
    win.quick_swaps = ms < win.refresh_period_ms * 0.25 ? win.quick_swaps + 1 : 0;
    if (win.quick_swaps >= 30) win.pace_swaps = true;
}

void swap(int out_w, int out_h, int width, int height) {
    blit_letterboxed(width, height, out_w, out_h);
    if (viewer.touched) draw_bar_over(width, height, out_w, out_h);
    uint64_t start = SDL_GetPerformanceCounter();
    SDL_GL_SwapWindow(win.window);
    note_swap_duration(start);
}

// With swaps that wait, a swap returns at the refresh that shows it. The frame
// is swapped again while the refresh after the next is still more than half a
// refresh before the next frame is due; due times keep a fixed grid, begun
// again when drawing falls a whole frame behind.
void hold_until_next_due(int out_w, int out_h, int width, int height) {
    if (win.pacing.refreshes_most <= 1 || win.pace_swaps) return;
    uint64_t now = SDL_GetPerformanceCounter();
    uint64_t period = ms_to_ticks(win.frame_period_ms);
    if (win.next_due_ticks == 0 || now > win.next_due_ticks + period) win.next_due_ticks = now;
    win.next_due_ticks += period;
    uint64_t lead = ms_to_ticks(win.refresh_period_ms * 1.5);
    while (!win.pace_swaps && SDL_GetPerformanceCounter() + lead < win.next_due_ticks)
        swap(out_w, out_h, width, height);
}

void pump_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) ++win.escape_presses;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)
            ++win.escape_presses;
        if (event.type == SDL_KEYDOWN && !event.key.repeat && event.key.keysym.sym == SDLK_ESCAPE)
            ++win.escape_presses;
        else if (event.type == SDL_KEYDOWN && take_key(event.key))
            show_bar_a_while();
        if (event.type == SDL_MOUSEMOTION) take_mouse_motion(event.motion);
        if (event.type == SDL_MOUSEBUTTONDOWN) take_click(event.button);
    }
}

SDL_Window* create_window(int width, int height, const SDL_DisplayMode& mode) {
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (win.windowed)
        return SDL_CreateWindow("afterglow", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                height, flags | SDL_WINDOW_RESIZABLE);
    return SDL_CreateWindow("afterglow", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, mode.w,
                            mode.h, flags | SDL_WINDOW_FULLSCREEN_DESKTOP);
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
    error = "Unable to create graphics";
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) return false;
    SDL_DisplayMode mode;
    if (!video_driver_is_real()) {
        SDL_Quit();
        return false;
    }
    if (!desktop_mode_fits(width, height, mode)) {
        error = "Graphics mode does not exist";
        SDL_Quit();
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    win.window = create_window(width, height, mode);
    if (!win.window) {
        SDL_Quit();
        return false;
    }
    win.context = SDL_GL_CreateContext(win.window);
    if (!win.context) {
        SDL_DestroyWindow(win.window);
        win.window = nullptr;
        SDL_Quit();
        return false;
    }
    // Where even GL 1.1 comes through the loader, the clears below need the table.
    std::string missing;
    if (gl_api_all_from_loader() && !gl_api_load(backend_gl_proc, missing)) {
        backend_close();
        return false;
    }
    choose_pacing(mode);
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
    SDL_Quit();
}

void backend_present(unsigned framebuffer, int width, int height) {
    if (viewer.touched) {
        hold_picture(viewer.held, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    }
    int out_w = 0, out_h = 0;
    SDL_GL_GetDrawableSize(win.window, &out_w, &out_h);
    if (win.pace_swaps) pace();
    swap(out_w, out_h, width, height);
    hold_until_next_due(out_w, out_h, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

int backend_take_presses(int key) {
    pump_events();
    if (key != 27) return 0;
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

void backend_frame_rate(int64_t& num, int64_t& den) {
    num = win.pacing.fps_num;
    den = win.pacing.fps_den;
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

void backend_present_again(unsigned framebuffer, int width, int height) {
    if (!viewer.held.kept) return;
    int out_w = 0, out_h = 0;
    SDL_GL_GetDrawableSize(win.window, &out_w, &out_h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, viewer.held.framebuffer);
    if (win.pace_swaps) pace();
    swap(out_w, out_h, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}
