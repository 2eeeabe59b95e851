// A column of five small copies of the captured frame, like a strip of film.
#include "capture.h"
#include "effects.h"

namespace {

constexpr int THUMBNAILS = 5;
constexpr float THUMB_SIDE = 0.33f;
constexpr float THUMB_PITCH = 0.4f;
constexpr float STRIP_BOTTOM = -0.975f;

}  // namespace

int thumb_strip(int32_t capture, int32_t blend, float intensity, float x) {
    effect_begin(blend != 0 ? Blending::on : Blending::off);
    // Without a capture of its own it shows what the last effect copied.
    if (capture == 1) effect_capture_screen();
    effect_begin_drawing();
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3f(intensity, intensity, intensity);
    glTranslatef(x, STRIP_BOTTOM, 0);
    for (int k = 0; k < THUMBNAILS; ++k) {
        effect_quad(0, 0, THUMB_SIDE, THUMB_SIDE, 0, capture_u(), capture_v());
        glTranslatef(0, THUMB_PITCH, 0);
    }
    effect_end();
    return 0;
}
