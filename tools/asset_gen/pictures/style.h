// Looks shared by several pictures: styled lettering and the striped sunset disc.
#pragma once

#include "canvas.h"

struct LetterStyle {
    Colour top, bottom;  // fill gradient over the ink's height
    float outline = 0;   // pixels
    Colour outline_colour;
    float glow_sigma = 0;  // pixels; 0 for none
    Colour glow_colour;
    float glow_gain = 1;
};

// Paints glow, outline and gradient fill of a text mask whose ink spans rows y0..y1.
void paint_lettering(Canvas& canvas, const Mask& text, float y0, float y1,
                     const LetterStyle& style);

// Signed distance of a sun disc whose lower half is cut by horizontal gaps that
// widen toward the bottom.
float sd_striped_sun(float x, float y, float cx, float cy, float r, int stripes);

// Colour of that sun from top (gold) to bottom (rose).
Colour sunset_gradient(float t);
