// SDL's keys named in the program's own codes (backends/common/transport_keys.h).
#pragma once

#include <SDL.h>

#include "backends/common/transport_keys.h"

KeyPress sdl_key_press(const SDL_Keysym& key);
