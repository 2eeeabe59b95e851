// Softens the frame: it is rebuilt from eight copies shifted a fraction of a
// pixel in the eight compass directions, each at one eighth intensity.
#include "capture.h"
#include "effects.h"

namespace {

constexpr float SHIFT = 0.003f;

struct Offset {
    float x, y;
};

// The order of the passes matters: each addition rounds at 8 bits.
constexpr Offset PASS_OFFSETS[] = {
    {0, SHIFT},     {0, -SHIFT},     {-SHIFT, 0},     {SHIFT, 0},
    {SHIFT, SHIFT}, {SHIFT, -SHIFT}, {-SHIFT, SHIFT}, {-SHIFT, -SHIFT},
};

}  // namespace

int glow_blur() {
    effect_begin(Blending::on);
    effect_capture_screen();
    effect_begin_drawing();
    // The GL clear colour is the drawing layer's, so the blur lands on it.
    glClear(GL_COLOR_BUFFER_BIT);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3f(0.125f, 0.125f, 0.125f);
    for (const Offset& offset : PASS_OFFSETS) {
        glPushMatrix();
        glTranslatef(offset.x, offset.y, 0);
        effect_quad(-1, -1, 1, 1, 0, capture_u(), capture_v());
        glPopMatrix();
    }
    effect_end();
    return 0;
}
