// The random generator's place in its sequence, for a run put back to a checkpoint.
#pragma once

#include <cstdint>

uint32_t rnd_position();
void rnd_set_position(uint32_t position);
