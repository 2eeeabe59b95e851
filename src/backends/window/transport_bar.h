// The transport bar the window draws over the presented picture (never into
// the virtual screen): a strip along the bottom of the picture with the
// position over the whole timeline, a tick at each scene cut, a play or pause
// sign, the time as m:ss and the scene number.
#pragma once

#include <optional>
#include <vector>

#include "backends/sdl/letterbox.h"
#include "runtime/backend.h"

struct BarLayout {
    int x0, y0, x1, y1;        // the strip, GL window coordinates (y up)
    int track_x0, track_x1;    // the timeline's extent inside it
    int track_y0, track_y1;
    int unit;                  // one pixel of the bar's 3 x 5 font
};

BarLayout bar_layout(const PictureRect& picture);
// The fraction of the timeline at a point of the output (y up), when the
// point is on the strip.
std::optional<double> bar_fraction_at(const BarLayout& bar, int x, int y);
// Draws into the bound draw framebuffer of out_w x out_h; GL state is kept.
void draw_transport_bar(const TransportView& view, const std::vector<int32_t>& cuts,
                        const BarLayout& bar, int out_w, int out_h);
