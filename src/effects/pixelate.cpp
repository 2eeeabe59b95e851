// Coarse mosaic: the frame is drawn small into a size x size square, that square
// is captured into capture texture 2 and stretched back over the screen, tinted.
#include "capture.h"
#include "effects.h"

namespace {

void full_screen_quad(float u, float v) {
    effect_quad(-1, -1, 1, 1, 0, u, v);
}

// Drawn with the drawing layer's own colour, alpha and alpha test, so its tint
// (and, under MASK, a low alpha) carries into the mosaic.
void shrink_frame(float size) {
    const double right = -1 + 2.0 * size / capture.capture_w;
    const double top = -1 + 2.0 * size / capture.capture_h;
    effect_quad(-1, -1, static_cast<float>(right), static_cast<float>(top), 0, capture_u(),
                capture_v());
}

}  // namespace

int pixelate(float size, int32_t nearest, int32_t overlay, float r, float g, float b) {
    effect_begin(Blending::off);
    effect_capture_screen();
    // The GL clear colour is the drawing layer's.
    glClear(GL_COLOR_BUFFER_BIT);
    effect_begin_drawing();
    shrink_frame(size);

    // Only whole texels are refreshed; a fractional last row and column of cells
    // shows what an earlier call left there.
    glBindTexture(GL_TEXTURE_2D, capture.capture_tex_2);
    const int side = static_cast<int>(size);
    effect_capture_rect(0, 0, side, side);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest == 1 ? GL_NEAREST : GL_LINEAR);

    glColor3f(1, 1, 1);
    glBlendFunc(GL_ONE, GL_ONE);
    if (overlay == 1) {
        // Put the frame back over the cleared screen, then add the mosaic to it.
        glBindTexture(GL_TEXTURE_2D, capture.capture_tex_1);
        full_screen_quad(capture_u(), capture_v());
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
    }

    glColor3f(r, g, b);
    glBindTexture(GL_TEXTURE_2D, capture.capture_tex_2);
    full_screen_quad(size / capture.capture_tex_w, size / capture.capture_tex_h);
    effect_end();
    return 0;
}
