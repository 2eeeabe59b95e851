/*
 * Copies the bound read framebuffer into the caller's HeldPicture, remaking its storage only when
 * there is none yet or the size has changed.
 */
#include "backends/common/held_picture.h"

#include "gl/colour_framebuffer.h"

void hold_picture(HeldPicture& held, int width, int height) {
    if (held.framebuffer == 0 || held.width != width || held.height != height) {
        colour_framebuffer_storage(held.framebuffer, held.color_buffer, GL_DRAW_FRAMEBUFFER, width,
                                   height);
        held.width = width;
        held.height = height;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, held.framebuffer);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    held.kept = true;
}
