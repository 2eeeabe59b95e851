/*
 * Turns key, motion and click events into queued playback commands and decides when the bar and
 * pointer show, with the state kept in Viewer. Mouse input moves the deadline bar_until,
 * bar_visible tests it, and draw_bar_over stores the layout it draws with. take_click tests
 * against that stored layout, so clicks match the bar as last drawn.
 */
#include "backends/window/viewer_input.h"

#include <algorithm>
#include <optional>

#include "backends/common/letterbox.h"
#include "backends/common/transport_keys.h"
#include "backends/window/sdl_keys.h"
#include "backends/window/transport_bar.h"

namespace {

constexpr Uint32 BAR_SHOWN_MS = 2000;

bool bar_visible(const Viewer& viewer) {
    // Until the first use of the controls even a paused picture stays bare. SDL_TICKS_PASSED
    // compares by signed difference, so the deadline holds when the 32-bit tick count wraps.
    return viewer.controls_used &&
           (viewer.view.paused || !SDL_TICKS_PASSED(SDL_GetTicks(), viewer.bar_until));
}

// Window points to drawable pixels, y up.
void to_output(SDL_Window* window, int x, int y, int& out_x, int& out_y) {
    int w = 1, h = 1, out_w = 1, out_h = 1;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GL_GetDrawableSize(window, &out_w, &out_h);
    // In an 800 x 600 window with a 1600 x 1200 drawable, (400, 0) becomes (800, 1199), the top
    // row.
    out_x = x * out_w / std::max(w, 1);
    out_y = out_h - 1 - y * out_h / std::max(h, 1);
}

void show_pointer(Viewer& viewer, bool shown) {
    if (shown == viewer.pointer_shown) return;
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    viewer.pointer_shown = shown;
}

}  // namespace

void show_bar_a_while(Viewer& viewer) {
    viewer.controls_used = true;
    viewer.bar_until = SDL_GetTicks() + BAR_SHOWN_MS;
}

bool take_transport_key(Viewer& viewer, const SDL_KeyboardEvent& key) {
    std::optional<TransportCommand> command = transport_key(sdl_key_press(key.keysym), key.repeat != 0);
    if (command) queue_transport(viewer.commands, *command, key.repeat != 0);
    return command.has_value();
}

void take_mouse_motion(Viewer& viewer, const SDL_MouseMotionEvent& motion) {
    // The first report only says where the pointer is; a movement comes after.
    bool moved = viewer.mouse_known && (motion.x != viewer.mouse_x || motion.y != viewer.mouse_y);
    viewer.mouse_known = true;
    viewer.mouse_x = motion.x;
    viewer.mouse_y = motion.y;
    if (moved) show_bar_a_while(viewer);
}

void take_click(Viewer& viewer, const SDL_MouseButtonEvent& button, SDL_Window* window) {
    // A click while the bar is hidden is dropped and does not bring it up.
    if (button.button != SDL_BUTTON_LEFT || !bar_visible(viewer)) return;
    int x = 0, y = 0;
    to_output(window, button.x, button.y, x, y);
    if (std::optional<double> fraction = bar_fraction_at(viewer.bar, x, y))
        queue_transport(viewer.commands, {TransportKind::jump_to_fraction, *fraction}, false);
    show_bar_a_while(viewer);
}

void draw_bar_over(Viewer& viewer, int width, int height, int out_w, int out_h) {
    viewer.bar = bar_layout(letterbox_rect(width, height, out_w, out_h));
    // Asked once, so bar and pointer agree even if the deadline passes in between.
    bool shown = bar_visible(viewer);
    show_pointer(viewer, shown);
    if (shown) draw_transport_bar(viewer.view, viewer.cuts, viewer.bar, out_w, out_h);
}
