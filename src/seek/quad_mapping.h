// The rule the log rests on: which textured quads map pixels to texels exactly.
//
// A quad is mapped when its four corners form a rectangle both on screen and in
// the texture, each edge pairing one screen coordinate with one texture
// coordinate, drawn with the modelview matrix at most shifting it, the
// projection at most shifting it (so corners are given in GL's -1..1 screen
// units) and the viewport covering the whole screen. Then every pixel centre
// samples a texel position that follows from the corners alone, and the plan
// can work out, pixel range by pixel range, which texels a needed pixel read.
// The effects meet it: each draws its captures as screen-filling or tiled
// rectangles after loading identity matrices, at the full viewport.
//
// Any other quad of a copied texture (turned, scaled by a perspective, drawn
// under an ortho projection or into a part of the viewport) is recorded
// loosely: it may show any texel between its extreme texture coordinates on
// any pixel of the screen. That needs more earlier frames than it may read,
// never fewer. Quads of textures no copy has written (the pictures) carry
// nothing from earlier frames and are not recorded.
#pragma once

#include <span>

#include "seek/seek.h"

// A corner as drawn: its place in GL's -1..1 screen units, after the matrices'
// shifts, and its texture coordinates.
struct QuadCorner {
    float x, y, s, t;
};

// The read of a quad of a texture of `size` (kind and size set, the texture
// left to the caller) on a viewport of `viewport_w` by `viewport_h` pixels:
// mapped when `plain` (both matrices at most shifting, the whole viewport)
// and its corners form such a rectangle, loose otherwise.
SurveyOp quad_read(std::span<const QuadCorner> quad, TextureSize size, bool plain, int viewport_w,
                   int viewport_h);
