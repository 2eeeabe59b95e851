// The transport bar the window draws over the presented picture (never into
// the virtual screen): a strip along the bottom of the picture with the
// position over the whole timeline, a tick at each scene cut, a play or pause
// sign, the time as m:ss and the scene number.
#pragma once

#include <vector>

#include "backends/window/bar_layout.h"
#include "runtime/backend.h"

// Draws into the bound draw framebuffer of out_w x out_h; GL state is kept.
void draw_transport_bar(const TransportView& view, const std::vector<int32_t>& cuts,
                        const BarLayout& bar, int out_w, int out_h);
