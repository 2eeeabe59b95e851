// How load_image treats a picture.
#pragma once

constexpr int LOAD_BLACK_TRANSPARENT = 1;
constexpr int LOAD_LINEAR_MAGNIFY = 2;
constexpr int LOAD_FULL_PICTURE = 8;
