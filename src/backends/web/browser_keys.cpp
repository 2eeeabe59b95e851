// The browser's keys as the viewer's: the page asks which keys to keep from
// the browser, and which act again while held, of the one key table the
// window uses too (backends/sdl/transport_keys.h).
#include "backends/web/browser_keys.h"

#include <SDL.h>

#include "backends/sdl/transport_keys.h"

namespace {

// The SDL key a browser's keyCode stands for, as SDL's Emscripten port reads
// it: at the keypad's location a key is its digit whatever Num Lock says.
SDL_Keycode browser_key(int key_code, bool keypad) {
    constexpr int KEYPAD_DIGITS[] = {45, 35, 40, 34, 37, 12, 39, 36, 38, 33};  // Num Lock off
    if (key_code >= 96 && key_code <= 105) return key_code == 96 ? SDLK_KP_0 : SDLK_KP_1 + (key_code - 97);
    if (keypad)
        for (int digit = 0; digit < 10; ++digit)
            if (KEYPAD_DIGITS[digit] == key_code) return digit == 0 ? SDLK_KP_0 : SDLK_KP_1 + (digit - 1);
    if (key_code >= 48 && key_code <= 57) return SDLK_0 + (key_code - 48);
    if (key_code >= 65 && key_code <= 90) return SDLK_a + (key_code - 65);
    switch (key_code) {
        case 32: return SDLK_SPACE;
        case 33: return SDLK_PAGEUP;
        case 34: return SDLK_PAGEDOWN;
        case 36: return SDLK_HOME;
        case 37: return SDLK_LEFT;
        case 39: return SDLK_RIGHT;
        case 188: return SDLK_COMMA;
        case 190: return SDLK_PERIOD;
        default: return SDLK_UNKNOWN;
    }
}

}  // namespace

int browser_viewer_key(int key_code, bool keypad) {
    SDL_Keysym key{};
    key.sym = browser_key(key_code, keypad);
    if (!transport_key(key, false)) return 0;
    return transport_key(key, true) ? 2 : 1;
}
