#include "scenes/scenes.h"

void turning_picture_frame(DemoState&, int, int32_t) {}
void before_scene_5(DemoState&) {}
