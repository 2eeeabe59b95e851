// The viewer's side of the window: keys and the mouse as playback commands,
// and when the transport bar and the pointer show (two seconds after a key or
// a movement, all the time while paused). Nothing of it acts before the first
// key or mouse movement.
#pragma once

#include <SDL.h>

#include <deque>
#include <vector>

#include "backends/common/held_picture.h"
#include "backends/window/bar_layout.h"
#include "runtime/backend.h"

struct Viewer {
    std::deque<TransportCommand> commands;
    bool controls_used = false;  // since then every presented picture is held
    Uint32 bar_until = 0;
    bool pointer_shown = false;
    bool mouse_known = false;
    int mouse_x = 0, mouse_y = 0;
    TransportView view;
    std::vector<int32_t> cuts;
    HeldPicture held;
    BarLayout bar{};
};

// Shows the bar for two seconds from now (and for good while paused).
void show_bar_a_while(Viewer& viewer);
// Queues the command of a playback key; whether it was one.
bool take_transport_key(Viewer& viewer, const SDL_KeyboardEvent& key);
void take_mouse_motion(Viewer& viewer, const SDL_MouseMotionEvent& motion);
// A click on the bar, where it shows, jumps there.
void take_click(Viewer& viewer, const SDL_MouseButtonEvent& button, SDL_Window* window);
// Over the picture just blitted into the window's out_w x out_h: the bar and
// the pointer, or neither.
void draw_bar_over(Viewer& viewer, int width, int height, int out_w, int out_h);
