// The viewer's keys as playback commands, the same in the window and the page.
// Full screen (F) and Escape are each back end's own.
#pragma once

#include <SDL.h>

#include <optional>

#include "runtime/backend.h"

// Left, Right, comma and period act again while held (`repeat`); the other
// keys once per press. Keys held with Ctrl, Alt or the system key are not ours.
std::optional<TransportCommand> transport_key(const SDL_Keysym& key, bool repeat);
