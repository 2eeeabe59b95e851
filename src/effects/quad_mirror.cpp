// Kaleidoscope of four: the top-left quarter of the frame drawn into all four
// quarters, mirrored about the screen's centre lines.
#include <cstddef>
#include <iterator>

#include "capture.h"
#include "effects.h"

namespace {

// A corner's vertex and which ends of the captured quarter it samples: 0 is the
// texture's origin, 1 the far edge of the quarter (s or t).
struct MirrorCorner {
    float x, y;
    float s_end, t_end;
};

// Four corners per quarter, counter-clockwise from the bottom left of the quad.
constexpr MirrorCorner MIRROR_CORNERS[] = {
    {-1, 0, 0, 0},  {0, 0, 1, 0},  {0, 1, 1, 1}, {-1, 1, 0, 1},  // top-left, upright
    {0, 0, 1, 0},   {1, 0, 0, 0},  {1, 1, 0, 1}, {0, 1, 1, 1},   // top-right, left-to-right
    {-1, -1, 0, 1}, {0, -1, 1, 1}, {0, 0, 1, 0}, {-1, 0, 0, 0},  // bottom-left, top-to-bottom
    {0, -1, 1, 1},  {1, -1, 0, 1}, {1, 0, 0, 0}, {0, 0, 1, 0},   // bottom-right, both ways
};

void capture_top_left_quarter() {
    const int half_w = static_cast<int>(capture.capture_w / 2);
    const int half_h = static_cast<int>(capture.capture_h / 2);
    effect_capture_rect(0, half_h, half_w, half_h);
}

}  // namespace

int quad_mirror(int32_t blend, float intensity) {
    effect_begin(blend != 0 ? Blending::on : Blending::off);
    capture_top_left_quarter();
    effect_begin_drawing();
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3f(intensity, intensity, intensity);
    const float s = capture_u() / 2, t = capture_v() / 2;
    // A quad to a glBegin/glEnd: a driver may cut a pair of several into two draws.
    for (size_t quad = 0; quad < std::size(MIRROR_CORNERS); quad += 4) {
        glBegin(GL_QUADS);
        for (size_t i = quad; i < quad + 4; ++i) {
            glTexCoord2f(MIRROR_CORNERS[i].s_end * s, MIRROR_CORNERS[i].t_end * t);
            glVertex3f(MIRROR_CORNERS[i].x, MIRROR_CORNERS[i].y, 0);
        }
        glEnd();
    }
    effect_end();
    return 0;
}
