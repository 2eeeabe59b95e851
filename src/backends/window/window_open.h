// Opening the window: SDL's video on a real display, a full-screen window at
// the desktop's own resolution (or a resizable one of the virtual screen's
// size) and a double-buffered GL compatibility context without depth or alpha.
#pragma once

#include <SDL.h>

#include <string>

struct OpenedWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    SDL_DisplayMode mode{};  // the desktop's
};

// On failure SDL is shut again and `error` says why, as the program prints it.
bool open_window(int width, int height, bool windowed, OpenedWindow& opened, std::string& error);
void toggle_full_screen(SDL_Window* window);
