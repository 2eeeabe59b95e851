/*
 * Creates the pair once, then gives it new storage on each call, so a resize keeps the names but
 * loses the pixels.
 */
#include "gl/colour_framebuffer.h"

void colour_framebuffer_storage(GLuint& framebuffer, GLuint& color_buffer, GLenum target,
                                int width, int height) {
    GLint renderbuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    if (framebuffer == 0) {
        glGenFramebuffers(1, &framebuffer);
        glGenRenderbuffers(1, &color_buffer);
    }
    // Storage goes to whichever renderbuffer is bound, hence the binding saved above and restored
    // below.
    glBindRenderbuffer(GL_RENDERBUFFER, color_buffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, width, height);
    glBindFramebuffer(target, framebuffer);
    glFramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_buffer);
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer));
}
