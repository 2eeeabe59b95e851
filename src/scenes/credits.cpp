#include "scenes/scenes.h"

void credits_frame(DemoState&, int, int32_t) {}
void before_scene_28(DemoState&) {}
void closing_picture_frame(DemoState&, int, int32_t) {}
