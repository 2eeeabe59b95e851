// The 2D sprite layer: blend modes, colour, alpha, rotation, scale, and the
// two primitives, pictures and rectangles.
#include <algorithm>
#include <cmath>

#include "gl/gl.h"
#include "runtime/draw/draw_state.h"
#include "runtime/draw/gl_shadow.h"
#include "runtime/image_texels.h"
#include "runtime/run/run_state.h"
#include "runtime/runtime.h"

namespace {

// The settings belong to the run now current, so changing the run's state changes them without
// telling GL; draw_state_apply brings the context back in line.
DrawSettings& settings() {
    return run.carried.draw;
}

void apply_blend(int mode) {
    switch (mode) {
        case MASK:
            glDisable(GL_BLEND);
            glEnable(GL_ALPHA_TEST);
            // With blending off a fragment is written whole or dropped: an untextured rectangle at
            // alpha 127 has 127/255 = 0.498 and is dropped.
            glAlphaFunc(GL_GEQUAL, 0.5f);
            break;
        case SOLID:
            glDisable(GL_BLEND);
            glDisable(GL_ALPHA_TEST);
            break;
        case ALPHA:
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDisable(GL_ALPHA_TEST);
            break;
        case LIGHT:
            glEnable(GL_BLEND);
            // Adds the source, weighted by its alpha, to what is there, so overlaps only brighten,
            // up to the channel's limit.
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            glDisable(GL_ALPHA_TEST);
            break;
    }
}

void apply_color() {
    const DrawSettings& now = settings();
    glColor4ub(now.r, now.g, now.b, now.a);
}

// Clamping comes before the cast, which would wrap 256 to 0.
GLubyte clamp_component(int v) {
    return static_cast<GLubyte>(std::clamp(v, 0, 255));
}

// Offset (px, py) from the drawing origin, through scale then rotation, placed at (x, y).
void emit_vertex(const DrawSettings& now, double x, double y, double px, double py) {
    // Scaling first keeps the stretch along the picture's own axes. At scale 2 and 90 degrees,
    // offset (10, 0) becomes (20, 0), then lands at (x, y + 20).
    double sx = px * now.scale_x, sy = py * now.scale_y;
    glVertex2d(x + sx * now.rot_cos - sy * now.rot_sin, y + sx * now.rot_sin + sy * now.rot_cos);
}

}  // namespace

void draw_state_reset() {
    settings() = DrawSettings{};
    draw_state_apply();
}

void draw_state_apply() {
    apply_blend(settings().blend);
    apply_color();
    glClearColor(settings().clear_r, settings().clear_g, settings().clear_b, 1.0f);
}

bool mid_handle_on() {
    return settings().mid_handle;
}

void auto_mid_handle(bool on) {
    settings().mid_handle = on;
}

void set_blend(int mode) {
    // A mode already set is skipped, which holds only while GL matches the settings; unknown modes
    // change nothing.
    if (mode == settings().blend || mode < MASK || mode > LIGHT) return;
    settings().blend = mode;
    apply_blend(mode);
}

void set_alpha(double alpha) {
    // std::clamp would let a NaN through, and casting that to an integer is undefined.
    double clamped = std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0);
    // The cast truncates: 0.5 gives 127.5, stored as 127.
    settings().a = static_cast<GLubyte>(255.0 * clamped);
    apply_color();
}

void set_color(int r, int g, int b) {
    DrawSettings& now = settings();
    now.r = clamp_component(r);
    now.g = clamp_component(g);
    now.b = clamp_component(b);
    apply_color();
}

void set_cls_color(int r, int g, int b) {
    DrawSettings& now = settings();
    now.clear_r = clamp_component(r) / 255.0f;
    now.clear_g = clamp_component(g) / 255.0f;
    now.clear_b = clamp_component(b) / 255.0f;
    glClearColor(now.clear_r, now.clear_g, now.clear_b, 1.0f);
}

// No GL matrix changes: emit_vertex reads the sine and cosine for each corner drawn afterwards.
void set_rotation(double degrees) {
    DrawSettings& now = settings();
    now.rot_cos = cos_deg(degrees);
    now.rot_sin = sin_deg(degrees);
}

void set_scale(double sx, double sy) {
    DrawSettings& now = settings();
    now.scale_x = sx;
    now.scale_y = sy;
}

void draw_image(const Image* image, double x, double y, int /*frame*/) {
    if (!image) return;
    shadow_set_texturing(true);
    shadow_bind_texture(image->texture);
    // Texels not yet sent go out here because GL allows no texture upload between glBegin and
    // glEnd.
    send_picture_texels(image);
    // The handle is the point that lands on (x, y) and the pivot for rotation and scale: width 64
    // with handle 32 spans -32 to 32.
    double left = -image->handle_x, top = -image->handle_y;
    double right = left + image->width, bottom = top + image->height;
    // The picture may fill only a corner of its texture: 100 texels of 128 end at u = 0.78125.
    float u = static_cast<float>(image->width) / image->tex_width;
    float v = static_cast<float>(image->height) / image->tex_height;
    const DrawSettings& now = settings();
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    emit_vertex(now, x, y, left, top);
    glTexCoord2f(u, 0);
    emit_vertex(now, x, y, right, top);
    glTexCoord2f(u, v);
    emit_vertex(now, x, y, right, bottom);
    glTexCoord2f(0, v);
    emit_vertex(now, x, y, left, bottom);
    glEnd();
}

void draw_rect(double x, double y, double w, double h) {
    // A texture left enabled would tint the rectangle. Having no handle, it turns about its (x, y)
    // corner.
    shadow_set_texturing(false);
    const DrawSettings& now = settings();
    glBegin(GL_QUADS);
    emit_vertex(now, x, y, 0, 0);
    emit_vertex(now, x, y, w, 0);
    emit_vertex(now, x, y, w, h);
    emit_vertex(now, x, y, 0, h);
    glEnd();
}
