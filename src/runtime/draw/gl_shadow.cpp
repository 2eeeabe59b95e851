#include "runtime/draw/gl_shadow.h"

#include "gl/gl.h"
#include "gl/run_local.h"

namespace {
RUN_LOCAL unsigned bound_texture = 0;
RUN_LOCAL bool texturing = false;
}  // namespace

void shadow_reset() {
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    bound_texture = 0;
    texturing = false;
}

void shadow_apply() {
    glBindTexture(GL_TEXTURE_2D, bound_texture);
    if (texturing)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
}

void shadow_bind_texture(unsigned texture) {
    if (texture == bound_texture) return;
    glBindTexture(GL_TEXTURE_2D, texture);
    bound_texture = texture;
}

void shadow_set_texturing(bool on) {
    if (on == texturing) return;
    if (on)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
    texturing = on;
}

ShadowState shadow_save() {
    return {bound_texture, texturing};
}

void shadow_restore(const ShadowState& saved) {
    bound_texture = saved.bound_texture;
    texturing = saved.texturing;
}
