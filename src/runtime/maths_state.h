// The random generator's place in its sequence, which a checkpoint keeps.
#pragma once

#include <cstdint>

struct MathsState {
    uint32_t rnd = 4660;  // where every run's sequence starts
    bool operator==(const MathsState&) const = default;
};

uint32_t rnd_position();
