// The viewer's keys as playback commands, the same in the window and the page.
// Full screen (F) and Escape are each back end's own.
#pragma once

#include <SDL.h>

#include <deque>
#include <optional>

#include "runtime/backend.h"

// Left, Right, comma and period act again while held (`repeat`); the other
// keys once per press. Keys held with Ctrl, Alt or the system key are not ours.
std::optional<TransportCommand> transport_key(const SDL_Keysym& key, bool repeat);
// Adds a command to a back end's queue: a held key's repeat only once the one
// before is taken (holding a key builds no backlog of jumps), and of several
// seeks to a place (a dragged bar) only the newest.
void queue_transport(std::deque<TransportCommand>& queue, const TransportCommand& command,
                     bool repeat);
