// A framebuffer with one RGB8 colour renderbuffer: the virtual screen, the
// dimmed picture and the picture held for a pause are each one.
#pragma once

#include "gl/gl.h"

// Makes the two names on first use (while `framebuffer` is 0), gives the
// colour buffer `width` x `height` of storage and leaves the framebuffer bound
// to `target`; the renderbuffer binding is left as it was.
void colour_framebuffer_storage(GLuint& framebuffer, GLuint& color_buffer, GLenum target,
                                int width, int height);
