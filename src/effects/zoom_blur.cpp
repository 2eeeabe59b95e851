// Radial zoom-and-twist trail: fifteen copies of the frame added back, each a
// step further along the view axis and a step further turned.
#include "capture.h"
#include "effects.h"

namespace {

constexpr int COPIES = 15;

// 90-degree horizontal field at 4:3, so a quad at z = -1 covers the screen. The
// side values and near are single-precision constants widened to double.
void multiply_zoom_frustum() {
    const double side_x = 0.01f, side_y = 0.0075f, near = 0.01f;
    glFrustum(-side_x, side_x, -side_y, side_y, near, 1135.0);
}

}  // namespace

int zoom_blur(float r, float g, float b, float z_step, float angle) {
    effect_begin(Blending::on);
    multiply_zoom_frustum();
    effect_capture_screen();
    effect_begin_drawing();
    glBlendFunc(GL_ONE, GL_ONE);
    // The modelview is never reset between copies: copy k sits k steps out and
    // k turns round. Copies reaching the near plane are clipped away by GL.
    for (int k = 1; k <= COPIES; ++k) {
        glTranslatef(0, 0, z_step);
        glRotatef(angle, 0, 0, 1);
        glColor3f(r, g, b);
        effect_quad(-1, -0.75f, 1, 0.75f, -1, capture_u(), capture_v());
    }
    effect_end();
    return 0;
}
