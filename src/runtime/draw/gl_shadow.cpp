/*
 * Records the current run's 2D texture binding and texturing switch. The setters call GL only when
 * a value differs from the record, so the two must agree: reset forces both to start values, and
 * apply forces the context to the record.
 */
#include "runtime/draw/gl_shadow.h"

#include "gl/gl.h"
#include "runtime/run/run_state.h"

namespace {
ShadowState& shadow() {
    return run.carried.shadow;
}
}  // namespace

void shadow_reset() {
    // Sent without comparing, since a new context may not match the record.
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    shadow().bound_texture = 0;
    shadow().texturing = false;
}

void shadow_apply() {
    glBindTexture(GL_TEXTURE_2D, shadow().bound_texture);
    if (shadow().texturing)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
}

void shadow_bind_texture(unsigned texture) {
    ShadowState& now = shadow();
    if (texture == now.bound_texture) return;
    glBindTexture(GL_TEXTURE_2D, texture);
    now.bound_texture = texture;
}

void shadow_set_texturing(bool on) {
    ShadowState& now = shadow();
    if (on == now.texturing) return;
    if (on)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
    now.texturing = on;
}

ShadowState shadow_save() {
    return shadow();
}
