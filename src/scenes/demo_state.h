// Everything the demo main loop owns for the whole run: the pictures, the music,
// the scene clock origin, the particle tables and the scene variables. All of it
// starts at zero and nothing is reset between scenes.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/runtime.h"
#include "scenes/picture_list.h"

// One handle per picture, named by its stem.
struct Pictures {
#define AFTERGLOW_PICTURE_SLOT(stem, flags, kind, min_w, min_h, max_w, max_h, shows) \
    const Image* stem = nullptr;
    AFTERGLOW_PICTURES(AFTERGLOW_PICTURE_SLOT)
#undef AFTERGLOW_PICTURE_SLOT
};

constexpr int BURST_COUNT = 230;
constexpr int PETAL_COUNT = 10;
constexpr int FIELD_COUNT = 6000;
constexpr int SPRITE_COUNT = 50;

// Burst, petal and field tables are used from index 1 to N; entry 0 stays unused.
template <typename T, int N>
using Table1 = std::array<T, N + 1>;

struct DemoState {
    Pictures pictures;
    const Sound* house = nullptr;
    int32_t start_ms = 0;

    Table1<int32_t, BURST_COUNT> burst_angle{}, burst_x{}, burst_y{}, burst_radius{}, burst_speed{},
        burst_spin{};
    Table1<float, PETAL_COUNT> petal_turn{}, petal_rotation{}, petal_pulse{}, petal_scale{};
    Table1<int32_t, FIELD_COUNT> field_angle{}, field_x{}, field_y{}, field_radius{}, field_speed{},
        field_spin{};
    std::array<float, SPRITE_COUNT> sprite_height{}, sprite_base_x{}, sprite_speed{};

    // Scene variables shared by several scene families.
    float pillar_phase = 0;
    float sway_phase = 0;
    float flare_phase = 0;
    int32_t late_frame = 0;

    // Scene variables of one family each.
    int32_t burst_frame = 0;
    int32_t slide_x = 0;
    int32_t slide_y = 0;
    bool slide_x_latched = false;
    bool slide_y_latched = false;
    int32_t bar_frame = 0;
    float bar_phase = 0;
    float ribbon_phase = 0;
    int32_t closing_frame = 0;

    // The scene clock: milliseconds since the music started, wrap-safe.
    int32_t clock() const { return millisecs_since(start_ms); }
};
