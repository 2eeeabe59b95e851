// The viewer's keys as playback commands, the same in the window and the page.
// Keys come in the program's own codes: each back end names its system's keys
// in them (the window SDL's, the page the browser's), so one table decides.
// Full screen (F) and Escape are each back end's own.
#pragma once

#include <deque>
#include <optional>

#include "runtime/backend.h"

enum class Key {
    other,
    digit_0, digit_1, digit_2, digit_3, digit_4, digit_5, digit_6, digit_7, digit_8, digit_9,
    left, right, comma, period, home, space, page_up, page_down,
    l, d, f, escape,
};

// A digit on the main keys or the keypad: both jump to the same tenth.
Key digit_key(int digit);

struct KeyPress {
    Key key = Key::other;
    bool command_modifier = false;  // Ctrl, Alt or the system key held with it
};

// Left, Right, comma and period act again while held (`repeat`); the other
// keys once per press. Keys held with a command modifier are not ours.
std::optional<TransportCommand> transport_key(const KeyPress& press, bool repeat);
// Adds a command to a back end's queue: a held key's repeat only once the one
// before is taken (holding a key builds no backlog of jumps), and of several
// seeks to a place (a dragged bar) only the newest.
void queue_transport(std::deque<TransportCommand>& queue, const TransportCommand& command,
                     bool repeat);
