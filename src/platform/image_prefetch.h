// Pictures decoded ahead, on a thread of their own, for load_image to take.
#pragma once

#include <string>

#include "picture_texels.h"

// Moves out the texels prefetched for `path` with this keying, waiting for the
// thread to get to them. False when the picture was not prefetched or did not
// decode: load_image then loads it in place, which also words any failure.
// Taking the last one ends the thread.
bool take_prefetched_image(const std::string& path, bool key_black, PictureTexels& texels);
