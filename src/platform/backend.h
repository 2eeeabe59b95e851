// What a back end provides to the drawing layer: a GL context whose drawing goes
// into a framebuffer object of the virtual screen size, presentation, a clock,
// key presses and an audio output. Exactly one back end is linked into a program.
#pragma once

#include <cstdint>
#include <string>

struct AudioClip;

// Opens the display and makes a GL context current; on failure returns false
// and sets `error` to the message the program prints.
bool backend_open(int width, int height, std::string& error);
void backend_close();
// The address of a GL entry point of the open context, or null.
void* backend_gl_proc(const char* name);
// Shows the finished virtual screen (bound as the draw and read framebuffer)
// and leaves it bound again afterwards.
void backend_present(unsigned framebuffer, int width, int height);
void backend_hide_pointer();
// Milliseconds of the back end's clock, wrapping in 32 bits.
uint32_t backend_millisecs();
// Collects pending input; returns the presses of `key` since the last call.
int backend_take_presses(int key);
// Starts a clip playing now; clips mix, none loops.
void backend_play(const AudioClip* clip);
