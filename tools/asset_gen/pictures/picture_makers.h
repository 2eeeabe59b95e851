// One maker per picture, named after its stem; pictures.cpp runs them in load order.
#pragma once

#include "pictures.h"
#include "scenes/picture_list.h"

// What more than one maker needs: credits share one letter size per column, so
// the block looks set in one hand.
struct MakerInputs {
    const Fonts& fonts;
    int label_size;
    int name_size;
};

// A maker's painting, with the brightness (0..255) at or below which a keyed
// picture's pixels become pure black.
struct Drawn {
    Canvas canvas;
    int keyed_cutoff = 3;
};

#define AFTERGLOW_DECLARE_MAKER(stem, flags, kind, min_w, min_h, max_w, max_h, shows) \
    Drawn make_##stem(const MakerInputs& in);
AFTERGLOW_PICTURES(AFTERGLOW_DECLARE_MAKER)
#undef AFTERGLOW_DECLARE_MAKER

int credit_label_size(const Fonts& fonts);
int credit_name_size(const Fonts& fonts);
