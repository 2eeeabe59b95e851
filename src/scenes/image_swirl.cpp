#include "scenes/scenes.h"

void image_swirl_frame(DemoState&, int, int32_t) {}
