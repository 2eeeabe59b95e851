// The page asks which keys to keep from the browser, and which act again while
// held, of the one key table the window uses too.
#include "backends/web/browser_keys.h"

namespace {

// With Num Lock off the keypad's digits report the keys they double as.
constexpr int KEYPAD_WITHOUT_NUM_LOCK[] = {45, 35, 40, 34, 37, 12, 39, 36, 38, 33};

}  // namespace

Key browser_key(int key_code, bool keypad) {
    if (key_code >= 96 && key_code <= 105) return digit_key(key_code - 96);
    if (keypad)
        for (int digit = 0; digit < 10; ++digit)
            if (KEYPAD_WITHOUT_NUM_LOCK[digit] == key_code) return digit_key(digit);
    if (key_code >= 48 && key_code <= 57) return digit_key(key_code - 48);
    switch (key_code) {
        case 27: return Key::escape;
        case 32: return Key::space;
        case 33: return Key::page_up;
        case 34: return Key::page_down;
        case 36: return Key::home;
        case 37: return Key::left;
        case 39: return Key::right;
        case 68: return Key::d;
        case 70: return Key::f;
        case 76: return Key::l;
        case 188: return Key::comma;
        case 190: return Key::period;
        default: return Key::other;
    }
}

int browser_viewer_key(int key_code, bool keypad) {
    const KeyPress press{browser_key(key_code, keypad)};
    if (!transport_key(press, false)) return 0;
    return transport_key(press, true) ? 2 : 1;
}
