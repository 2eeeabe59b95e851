// The six feedback effects. Each copies the frame drawn so far and draws it back
// over itself; each returns 0, which callers ignore.
#pragma once

#include <cstdint>

int zoom_blur(float r, float g, float b, float z_step, float angle);
int tile_repeat(int32_t n);
int glow_blur();
int thumb_strip(int32_t capture, int32_t blend, float intensity, float x);
int quad_mirror(int32_t blend, float intensity);
int pixelate(float size, int32_t nearest, int32_t overlay, float r, float g, float b);
