/*
 * Translates an SDL key event's symbol and modifier state into the KeyPress that transport_key
 * reads, with main-row and keypad digits merged and unmapped keys becoming Key::other.
 */
#include "backends/window/sdl_keys.h"

namespace {

Key sdl_key(SDL_Keycode sym) {
    if (sym >= SDLK_0 && sym <= SDLK_9) return digit_key(sym - SDLK_0);
    // SDL's keypad codes run 1 to 9, then 0.
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return digit_key(sym - SDLK_KP_1 + 1);
    switch (sym) {
        case SDLK_KP_0: return Key::digit_0;
        case SDLK_LEFT: return Key::left;
        case SDLK_RIGHT: return Key::right;
        case SDLK_COMMA: return Key::comma;
        case SDLK_PERIOD: return Key::period;
        case SDLK_HOME: return Key::home;
        case SDLK_SPACE: return Key::space;
        case SDLK_PAGEUP: return Key::page_up;
        case SDLK_PAGEDOWN: return Key::page_down;
        case SDLK_l: return Key::l;
        case SDLK_d: return Key::d;
        case SDLK_f: return Key::f;
        case SDLK_ESCAPE: return Key::escape;
        default: return Key::other;
    }
}

}  // namespace

KeyPress sdl_key_press(const SDL_Keysym& key) {
    // Either Ctrl, Alt or GUI key sets the flag; Shift and the lock keys do not, so Shift with L
    // is still a plain Key::l.
    return {sdl_key(key.sym), (key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0};
}
