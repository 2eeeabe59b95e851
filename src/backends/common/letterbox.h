// Presenting the virtual screen in an output of another size or shape.
#pragma once

// Where the picture lands in the output: GL window coordinates (y up).
struct PictureRect {
    int x0, y0, w, h;
};
PictureRect letterbox_rect(int width, int height, int out_w, int out_h);

// Draws the virtual screen (width x height, the bound read framebuffer) into the
// default framebuffer of out_w x out_h pixels as the largest rectangle of its
// shape, centred, with black bars around it. The clear colour is left as it was.
void blit_letterboxed(int width, int height, int out_w, int out_h);
