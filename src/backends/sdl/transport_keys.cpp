#include "backends/sdl/transport_keys.h"

#include <algorithm>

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
        case SDLK_d:
            return TransportCommand{toggle_dim_flashes};
        default:
            return std::nullopt;
    }
}

void queue_transport(std::deque<TransportCommand>& queue, const TransportCommand& command,
                     bool repeat) {
    const TransportKind kind = command.kind;
    // Compares kinds, not values: a repeated Right is dropped while a Left jump still waits.
    if (repeat && std::any_of(queue.begin(), queue.end(),
                              [kind](const TransportCommand& c) { return c.kind == kind; }))
        return;
    // Only the last entry is replaced, so seek, pause, seek keeps all three in order.
    if (kind == TransportKind::jump_to_fraction && !queue.empty() && queue.back().kind == kind) {
        queue.back().value = command.value;
        return;
    }
    queue.push_back(command);
}
