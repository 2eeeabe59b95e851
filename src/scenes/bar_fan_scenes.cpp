#include "scenes/scenes.h"

void bar_fan_frame(DemoState&, int, int32_t) {}
