#include "backends/common/transport_keys.h"

#include <algorithm>

Key digit_key(int digit) {
    return static_cast<Key>(static_cast<int>(Key::digit_0) + digit);
}

std::optional<TransportCommand> transport_key(const KeyPress& press, bool repeat) {
    using enum TransportKind;
    if (press.command_modifier) return std::nullopt;
    switch (press.key) {
        case Key::left:
            return TransportCommand{jump_by_ms, -5000};
        case Key::right:
            return TransportCommand{jump_by_ms, 5000};
        case Key::comma:
            return TransportCommand{step_back};
        case Key::period:
            return TransportCommand{step_forward};
        default:
            break;
    }
    if (repeat) return std::nullopt;
    const int digit = static_cast<int>(press.key) - static_cast<int>(Key::digit_0);
    if (digit >= 0 && digit <= 9) return TransportCommand{jump_to_fraction, digit / 10.0};
    switch (press.key) {
        case Key::home:
            return TransportCommand{jump_to_fraction, 0};
        case Key::space:
            return TransportCommand{toggle_pause};
        case Key::page_up:
            return TransportCommand{previous_scene};
        case Key::page_down:
            return TransportCommand{next_scene};
        case Key::l:
            return TransportCommand{toggle_loop};
        case Key::d:
            return TransportCommand{toggle_dim_flashes};
        default:
            return std::nullopt;
    }
}

void queue_transport(std::deque<TransportCommand>& queue, const TransportCommand& command,
                     bool repeat) {
    const TransportKind kind = command.kind;
    if (repeat && std::any_of(queue.begin(), queue.end(),
                              [kind](const TransportCommand& c) { return c.kind == kind; }))
        return;
    if (kind == TransportKind::jump_to_fraction && !queue.empty() && queue.back().kind == kind) {
        queue.back().value = command.value;
        return;
    }
    queue.push_back(command);
}
