#include "backends/common/held_picture.h"

void hold_picture(HeldPicture& held, int width, int height) {
    if (held.framebuffer == 0 || held.width != width || held.height != height) {
        GLint renderbuffer = 0;
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
        if (held.framebuffer == 0) {
            glGenFramebuffers(1, &held.framebuffer);
            glGenRenderbuffers(1, &held.color_buffer);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, held.color_buffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, width, height);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, held.framebuffer);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  held.color_buffer);
        glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer));
        held.width = width;
        held.height = height;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, held.framebuffer);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    held.kept = true;
}
