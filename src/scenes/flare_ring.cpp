#include "scenes/scenes.h"

void flare_ring_frame(DemoState&, int, int32_t) {}
