#pragma once

// The largest rectangle of the screen's shape centred in an output of out_w x
// out_h pixels, as x0, y0, x1, y1: the bars around it stay black.
inline void letterbox(int screen_w, int screen_h, int out_w, int out_h, int box[4]) {
    int w = out_w, h = out_w * screen_h / screen_w;
    if (h > out_h) {
        h = out_h;
        w = out_h * screen_w / screen_h;
    }
    box[0] = (out_w - w) / 2;
    box[1] = (out_h - h) / 2;
    box[2] = box[0] + w;
    box[3] = box[1] + h;
}
