// Shadow copies of the GL state the drawing layer changes most, so redundant
// calls are skipped. Effects restore GL state themselves, keeping these true.
// Part of the run's state: it is what the run has told GL, silent or not, so a
// checkpoint keeps it. The two other mirrors of GL state serve other ends: the
// browser's (gl/browser_gaps.cpp) is what the one WebGL context holds, under
// the table, and the survey's (seek/survey_recorder.cpp) follows every call of
// a run GL never sees, effects' own binds and pushes included.
#pragma once

void shadow_reset();
// Gives the current context the shadowed binding and texturing.
void shadow_apply();
void shadow_bind_texture(unsigned texture);
void shadow_set_texturing(bool on);

struct ShadowState {
    unsigned bound_texture = 0;
    bool texturing = false;
    bool operator==(const ShadowState&) const = default;
};
// The shadows now (a checkpoint puts them back with the run's state, and
// shadow_apply tells GL).
ShadowState shadow_save();
