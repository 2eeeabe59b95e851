#include "scenes/scenes.h"

void second_bar_fan_frame(DemoState&, int, int32_t) {}
void before_scene_23(DemoState&) {}
void still_frame(DemoState&, int, int32_t) {}
void before_scene_25(DemoState&) {}
