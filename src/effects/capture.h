// The two textures that receive copies of the frame, and the bracket every
// feedback effect runs inside so the drawing layer's state survives it.
#pragma once

#include "gl/gl.h"

struct CaptureState {
    float capture_w = 0, capture_h = 0;
    int capture_tex_w = -1, capture_tex_h = -1;
    GLuint capture_tex_1 = 0, capture_tex_2 = 0;
};

// Read by every effect after start-up.
extern CaptureState capture;

// The smallest power of two from 256 to 2048 not smaller than `side`, or -1.
int capture_texture_side(int side);
int setup_capture(int w, int h);
// Both textures black again, as setup_capture leaves them (a run begun afresh).
void blacken_capture();

// Texture extents of a full-screen capture.
inline float capture_u() {
    return capture.capture_w / capture.capture_tex_w;
}
inline float capture_v() {
    return capture.capture_h / capture.capture_tex_h;
}

enum class Blending { off, on };

// Opens the effect frame: all attributes pushed, texturing on, blending as asked,
// no depth test, identity projection pushed (the caller may multiply onto it
// before the copy), capture texture 1 bound.
void effect_begin(Blending blending);
// Copies the whole screen into capture texture 1 at texel (0, 0).
void effect_capture_screen();
// Copies the back-buffer rectangle with lower-left corner (x, y) into the bound
// capture texture at texel (0, 0).
void effect_capture_rect(int x, int y, int width, int height);
// Pushes an identity modelview; effect_end pops it with the projection and attributes.
void effect_begin_drawing();
void effect_end();

// One textured quad, corners counter-clockwise from the bottom left.
void effect_quad(float x0, float y0, float x1, float y1, float z, float u, float v);
