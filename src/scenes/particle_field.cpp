#include "scenes/scenes.h"

void particle_field_frame(DemoState&, int, int32_t) {}
void before_scene_21(DemoState&) {}
void before_scene_26(DemoState&) {}
void before_scene_27(DemoState&) {}
