// Start-up's files loaded ahead, on a thread of their own, for load_image and
// load_sound to take.
#pragma once

#include <string>

#include "picture_texels.h"
#include "sound_start.h"

// Each moves out what was prefetched for the file, waiting for the thread to
// get to it, and is false when the file was not prefetched; taking the last
// one ends the thread. A picture that did not decode is false too: load_image
// loads it in place, which also words the failure.
bool take_prefetched_image(const std::string& path, bool key_black, PictureTexels& texels);
bool take_prefetched_sound(const std::string& path, SoundStart& start);
