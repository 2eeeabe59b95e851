/*
 * Keeps the two capture textures and the GL bracket that effects draw in. setup_capture picks
 * power-of-two sizes and fills both textures with black. An effect then calls effect_begin, copies
 * the screen, calls effect_begin_drawing, draws its quads and calls effect_end. The bracket's
 * pushes and pops must balance, so none of its three calls can be left out.
 */
#include "capture.h"

#include <cstddef>
#include <vector>

CaptureState capture;

namespace {

constexpr GLbitfield ALL_ATTRIBUTES = 0x000FFFFF;

// Black from the start: some effects sample texels beyond what any copy has
// written (linear filtering across the repeat wrap, shrunken copies), and fresh
// GPU memory may hold anything.
void define_capture_texture(GLuint texture, const std::vector<GLubyte>& black) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Rows are tightly packed RGB: sides are multiples of 256, so three bytes per texel still meet
    // GL's default four-byte row alignment.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, capture.capture_tex_w, capture.capture_tex_h, 0, GL_RGB,
                 GL_UNSIGNED_BYTE, black.data());
}

// Leaves the second texture bound, so both callers wrap it in an attribute push and pop.
void define_black_textures() {
    // Sizes above 2048 are outside the design: those textures get no storage.
    if (capture.capture_tex_w <= 0 || capture.capture_tex_h <= 0) return;
    const std::vector<GLubyte> black(
        static_cast<std::size_t>(capture.capture_tex_w) * capture.capture_tex_h * 3, 0);
    define_capture_texture(capture.capture_tex_1, black);
    define_capture_texture(capture.capture_tex_2, black);
}

}  // namespace

// 100 gives 256, 640 gives 1024, 1024 stays 1024, and 2049 gives -1.
int capture_texture_side(int side) {
    for (int c = 256; c <= 2048; c *= 2)
        if (c >= side) return c;
    return -1;
}

int setup_capture(int w, int h) {
    capture.capture_w = static_cast<float>(w);
    capture.capture_h = static_cast<float>(h);
    capture.capture_tex_w = capture_texture_side(w);
    capture.capture_tex_h = capture_texture_side(h);
    glPushAttrib(ALL_ATTRIBUTES);
    glGenTextures(1, &capture.capture_tex_1);
    glGenTextures(1, &capture.capture_tex_2);
    define_black_textures();
    glPopAttrib();
    return 0;
}

// The texture names stay the same; only their contents, filters and wrapping are set again.
void blacken_capture() {
    glPushAttrib(ALL_ATTRIBUTES);
    define_black_textures();
    glPopAttrib();
}

void effect_begin(Blending blending) {
    glPushAttrib(ALL_ATTRIBUTES);
    glEnable(GL_TEXTURE_2D);
    if (blending == Blending::on)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    // Projection stays the current matrix until effect_begin_drawing, which is what lets zoom_blur
    // multiply its frustum onto it.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glBindTexture(GL_TEXTURE_2D, capture.capture_tex_1);
}

void effect_capture_screen() {
    effect_capture_rect(0, 0, static_cast<int>(capture.capture_w),
                        static_cast<int>(capture.capture_h));
}

void effect_capture_rect(int x, int y, int width, int height) {
    // Overwrites only width x height texels; the rest of the texture keeps what earlier copies
    // left there.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
}

void effect_begin_drawing() {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

// Undoes the pushes in reverse. It pops a modelview matrix too, so effect_begin_drawing must have
// run; the attributes come last and restore the caller's matrix mode.
void effect_end() {
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}

// u and v are the texture's far edges. A 640-pixel-wide screen in a 1024-texel texture needs u =
// 0.625, or the quad would also show texels beyond the copy.
void effect_quad(float x0, float y0, float x1, float y1, float z, float u, float v) {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(x0, y0, z);
    glTexCoord2f(u, 0);
    glVertex3f(x1, y0, z);
    glTexCoord2f(u, v);
    glVertex3f(x1, y1, z);
    glTexCoord2f(0, v);
    glVertex3f(x0, y1, z);
    glEnd();
}
