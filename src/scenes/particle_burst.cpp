#include "scenes/scenes.h"

void particle_burst_frame(DemoState&, int, int32_t) {}
void before_scene_9(DemoState&) {}
void before_scene_11(DemoState&) {}
