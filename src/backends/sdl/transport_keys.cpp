#include "backends/sdl/transport_keys.h"

std::optional<TransportCommand> transport_key(const SDL_Keysym& key, bool repeat) {
    using enum TransportKind;
    if (key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return std::nullopt;
    switch (key.sym) {
        case SDLK_LEFT:
            return TransportCommand{jump_by_ms, -5000};
        case SDLK_RIGHT:
            return TransportCommand{jump_by_ms, 5000};
        case SDLK_COMMA:
            return TransportCommand{step_back};
        case SDLK_PERIOD:
            return TransportCommand{step_forward};
        default:
            break;
    }
    if (repeat) return std::nullopt;
    const SDL_Keycode sym = key.sym;
    if (sym >= SDLK_0 && sym <= SDLK_9) return TransportCommand{jump_to_fraction, (sym - SDLK_0) / 10.0};
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9)
        return TransportCommand{jump_to_fraction, (sym - SDLK_KP_1 + 1) / 10.0};
    switch (sym) {
        case SDLK_KP_0:
        case SDLK_HOME:
            return TransportCommand{jump_to_fraction, 0};
        case SDLK_SPACE:
            return TransportCommand{toggle_pause};
        case SDLK_PAGEUP:
            return TransportCommand{previous_scene};
        case SDLK_PAGEDOWN:
            return TransportCommand{next_scene};
        case SDLK_l:
            return TransportCommand{toggle_loop};
        default:
            return std::nullopt;
    }
}
