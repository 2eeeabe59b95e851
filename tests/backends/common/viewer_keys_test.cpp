// The viewer's keys: the window names SDL's keys and the page the browser's in
// the program's own codes, and one table turns those into commands, so the
// same key must give the same command in both.
#include <gtest/gtest.h>

#include <SDL.h>

#include <deque>
#include <optional>
#include <string>

#include "backends/common/transport_keys.h"
#include "backends/web/browser_keys.h"
#include "backends/window/sdl_keys.h"

namespace {

using enum TransportKind;

// One key as both back ends report it, with the result expected from the shared table. Where
// `command` is empty the held press expects nothing either, so `repeats` matters only beside a
// command.
struct KeyCase {
    const char* what;
    SDL_Keycode sdl;
    int key_code;  // the browser's
    bool keypad;   // at the keypad's location
    std::optional<TransportCommand> command;  // pressed once
    bool repeats;  // acts again while held
};

// The browser's code alone doesn't settle the key: 36 at the keypad is its 7 and seeks to 0.7,
// while 36 elsewhere is Home and seeks to 0. Likewise 39 is either keypad 6 or Right, so such rows
// must keep their `keypad` flag.
const KeyCase KEYS[] = {
    {"0", SDLK_0, 48, false, TransportCommand{jump_to_fraction, 0}, false},
    {"5", SDLK_5, 53, false, TransportCommand{jump_to_fraction, 0.5}, false},
    {"9", SDLK_9, 57, false, TransportCommand{jump_to_fraction, 0.9}, false},
    {"keypad 0", SDLK_KP_0, 96, true, TransportCommand{jump_to_fraction, 0}, false},
    {"keypad 1", SDLK_KP_1, 97, true, TransportCommand{jump_to_fraction, 0.1}, false},
    {"keypad 9", SDLK_KP_9, 105, true, TransportCommand{jump_to_fraction, 0.9}, false},
    // Num Lock off: the keypad's keys report Home, Clear, Insert and so on.
    {"keypad 7, Num Lock off", SDLK_KP_7, 36, true, TransportCommand{jump_to_fraction, 0.7}, false},
    {"keypad 5, Num Lock off", SDLK_KP_5, 12, true, TransportCommand{jump_to_fraction, 0.5}, false},
    {"keypad 0, Num Lock off", SDLK_KP_0, 45, true, TransportCommand{jump_to_fraction, 0}, false},
    {"keypad 6, Num Lock off", SDLK_KP_6, 39, true, TransportCommand{jump_to_fraction, 0.6}, false},
    {"Home", SDLK_HOME, 36, false, TransportCommand{jump_to_fraction, 0}, false},
    {"Left", SDLK_LEFT, 37, false, TransportCommand{jump_by_ms, -5000}, true},
    {"Right", SDLK_RIGHT, 39, false, TransportCommand{jump_by_ms, 5000}, true},
    {"comma", SDLK_COMMA, 188, false, TransportCommand{step_back}, true},
    {"period", SDLK_PERIOD, 190, false, TransportCommand{step_forward}, true},
    {"Space", SDLK_SPACE, 32, false, TransportCommand{toggle_pause}, false},
    {"Page Up", SDLK_PAGEUP, 33, false, TransportCommand{previous_scene}, false},
    {"Page Down", SDLK_PAGEDOWN, 34, false, TransportCommand{next_scene}, false},
    {"L", SDLK_l, 76, false, TransportCommand{toggle_loop}, false},
    {"D", SDLK_d, 68, false, TransportCommand{toggle_dim_flashes}, false},
    // Each back end's own, or nobody's.
    {"F", SDLK_f, 70, false, std::nullopt, false},
    {"Escape", SDLK_ESCAPE, 27, false, std::nullopt, false},
    {"Q", SDLK_q, 81, false, std::nullopt, false},
    {"Tab", SDLK_TAB, 9, false, std::nullopt, false},
    {"Up", SDLK_UP, 38, false, std::nullopt, false},
};

// Returns void because ASSERT_EQ needs it. A failed assertion leaves only this helper, so the
// caller's loop still goes on to the remaining keys.
void expect_command(const std::optional<TransportCommand>& got,
                    const std::optional<TransportCommand>& want, const std::string& where) {
    ASSERT_EQ(got.has_value(), want.has_value()) << where;
    // Past the assertion both are set or both empty, so this return keeps the lines below from
    // dereferencing an empty optional.
    if (!want) return;
    EXPECT_EQ(got->kind, want->kind) << where;
    EXPECT_DOUBLE_EQ(got->value, want->value) << where;
}

KeyPress from_sdl(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    // Zeroed first, so the fields not set here, such as the scancode, hold no stray values.
    SDL_Keysym key{};
    key.sym = sym;
    key.mod = mod;
    return sdl_key_press(key);
}

TEST(ViewerKeys, WindowAndPageGiveEachKeyItsCommand) {
    for (const KeyCase& c : KEYS) {
        const KeyPress window = from_sdl(c.sdl);
        // Only the key is given; the modifier flag keeps its default, so this stands for a plain
        // press.
        const KeyPress page{browser_key(c.key_code, c.keypad)};
        expect_command(transport_key(window, false), c.command, std::string("window ") + c.what);
        expect_command(transport_key(page, false), c.command, std::string("page ") + c.what);
        // Held Left still asks for -5000 ms, while held Space asks for nothing, so holding it
        // can't flip the pause back and forth.
        const std::optional<TransportCommand> want_held =
            c.repeats ? c.command : std::optional<TransportCommand>{};
        expect_command(transport_key(window, true), want_held, std::string("held ") + c.what);
        expect_command(transport_key(page, true), want_held, std::string("held, page ") + c.what);
        // What web/page/keys.js keeps from the browser.
        const int kept = !c.command ? 0 : c.repeats ? 2 : 1;
        // F gives 0, Space 1 and Left 2, so a row's `command` and `repeats` also fix what the page
        // is told.
        EXPECT_EQ(browser_viewer_key(c.key_code, c.keypad), kept) << c.what;
    }
}

TEST(ViewerKeys, ShortcutsWithCommandModifiersAreNotTheViewers) {
    for (Uint16 mod : {KMOD_LCTRL, KMOD_RALT, KMOD_LGUI})
        for (SDL_Keycode sym : {SDLK_RIGHT, SDLK_5, SDLK_SPACE})
            EXPECT_FALSE(transport_key(from_sdl(sym, mod), false)) << sym << " with " << mod;
    // Shift doesn't count as a command modifier, so a shifted 5 still gives a command.
    EXPECT_TRUE(transport_key(from_sdl(SDLK_5, KMOD_LSHIFT), false));
    // The same refusal with the flag set directly, without SDL's modifier bits in between.
    EXPECT_FALSE(transport_key(KeyPress{Key::right, true}, false));
}

TEST(ViewerKeys, HeldKeysAndDraggedSeeksBuildNoBacklog) {
    std::deque<TransportCommand> queue;
    queue_transport(queue, {jump_by_ms, 5000}, false);
    // The first jump is still waiting, so all five repeats are dropped and the size stays 1.
    for (int i = 0; i < 5; ++i) queue_transport(queue, {jump_by_ms, 5000}, true);
    EXPECT_EQ(queue.size(), 1u);
    queue.pop_front();
    queue_transport(queue, {jump_by_ms, 5000}, true);
    EXPECT_EQ(queue.size(), 1u) << "a repeat once the one before is taken";

    queue.clear();
    // These are not repeats, yet each seek replaces the one waiting: 0.2 gives way to 0.3, then to
    // 0.4.
    for (double fraction : {0.2, 0.3, 0.4})
        queue_transport(queue, {jump_to_fraction, fraction}, false);
    // Fatal on failure, because back() on an empty deque is undefined.
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_DOUBLE_EQ(queue.back().value, 0.4);
    queue_transport(queue, {toggle_pause}, false);
    // The pause is now last in the queue, so 0.6 can't replace the 0.4 ahead of it without
    // changing the order; the queue holds seek, pause, seek.
    queue_transport(queue, {jump_to_fraction, 0.6}, false);
    EXPECT_EQ(queue.size(), 3u) << "a seek after another command is a seek of its own";
}

}  // namespace
