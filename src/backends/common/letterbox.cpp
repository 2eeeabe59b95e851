/*
 * Scales a picture to the largest centred size that keeps its proportions and blacks out the rest
 * of the window.
 */
#include "backends/common/letterbox.h"

#include "gl/gl.h"

PictureRect letterbox_rect(int width, int height, int out_w, int out_h) {
    int w = out_w, h = out_w * height / width;
    // For 640 x 480 in 1920 x 1080, full width would need 1440 rows, so height decides: 1440 x
    // 1080 at x 240.
    if (h > out_h) {
        h = out_h;
        w = out_h * width / height;
    }
    return {(out_w - w) / 2, (out_h - h) / 2, w, h};
}

void blit_letterboxed(int width, int height, int out_w, int out_h) {
    auto [x0, y0, w, h] = letterbox_rect(width, height, out_w, out_h);

    // Saved and put back below, so later clears keep the caller's colour.
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBlitFramebuffer(0, 0, width, height, x0, y0, x0 + w, y0 + h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
}
