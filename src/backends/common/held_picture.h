// The last presented picture, kept for a paused run: the virtual screen is
// cleared after each frame, and a browser keeps no drawing buffer past
// compositing, so a pause shows this copy again.
#pragma once

#include "gl/gl.h"

struct HeldPicture {
    GLuint framebuffer = 0, color_buffer = 0;
    int width = 0, height = 0;
    bool kept = false;
};

// Copies width x height of the bound read framebuffer into it; leaves it bound
// as the draw framebuffer.
void hold_picture(HeldPicture& held, int width, int height);
