// The drawing, timing, input, sound and maths layer the scenes and effects draw
// through. One interface; the back ends live behind runtime/backend.h, and the
// app's extras are in runtime/seek_control.h and runtime/prefetch.h.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/load_flags.h"

enum BlendMode : int { MASK = 1, SOLID = 2, ALPHA = 3, LIGHT = 4 };

constexpr int KEY_ESCAPE = 27;

struct Image {
    unsigned texture = 0;
    int width = 0, height = 0;          // the picture's own size in pixels
    int tex_width = 0, tex_height = 0;  // the power-of-two texture it sits in
    float handle_x = 0, handle_y = 0;   // drawing origin inside the picture
};

struct Sound;

// Display. set_graphics returns false with a message in graphics_error() when the
// display cannot be opened.
bool set_graphics(int width, int height, int depth, int hertz);
// Before set_graphics, for a caller that must hand control back often: one
// step of about budget_ms of opening the display; true, doing nothing, once
// the rest is set_graphics's.
bool prepare_graphics(double budget_ms);
// Before set_graphics: a resizable window of the screen's size instead of full
// screen, the picture scaled into it the same way.
void use_window(bool window);
// Before set_graphics: a frame on every refresh even on displays faster than
// 85 Hz, where the timeline otherwise runs 60 frames a second.
void use_every_refresh(bool every_refresh);
const std::string& graphics_error();
void end_graphics();
void hide_mouse();
void flip();
void cls();

// Pictures. load_image returns nullptr and fills load_error() when the file is
// missing or cannot be decoded. Images live until the process ends. Flags:
// runtime/load_flags.h.
const Image* load_image(const std::string& path, int flags);
void auto_mid_handle(bool on);
const std::string& load_error();

// Drawing state and drawing.
void set_blend(int mode);
void set_alpha(double alpha);
void set_color(int r, int g, int b);
void set_cls_color(int r, int g, int b);
void set_rotation(double degrees);
void set_scale(double sx, double sy);
void draw_image(const Image* image, double x, double y, int frame);
void draw_rect(double x, double y, double w, double h);

// Timing and input.
int32_t millisecs();
// millisecs() - start in 32-bit two's complement, so a counter wrap changes nothing.
int32_t millisecs_since(int32_t start);
int key_hit(int key);

// The drawing state as set_graphics leaves it, for a second run of the frames.
void reset_drawing_state();

// Sound. load_sound returns nullptr and fills load_error() on failure.
const Sound* load_sound(const std::string& path, int flags);
// In the browser, which gives a page no threads, load_sound leaves the rest of
// a sound undecoded: this decodes it, piece by piece, for about `ms`, so that
// the page stays responsive between the calls. False once nothing is left.
bool decode_sounds_for(double ms);
void play_sound(const Sound* sound);
// Silences every sound that is playing (a run that ends before its music does).
void stop_sounds();

// Maths.
double rnd(double a, double b = 0.0);
// Puts the generator back to its fixed starting state, for a second run in one process.
void rnd_reset();
double sin_deg(double degrees);
double cos_deg(double degrees);
