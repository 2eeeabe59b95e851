// Start-up's files loaded ahead, on a thread of their own, for load_image and
// load_sound to take.
#pragma once

#include <string>

#include "picture_texels.h"
#include "sound_start.h"

// Each moves out what the thread made of the file, waiting for it if the
// thread is on it. False when the file was not prefetched, or the thread had
// not begun it (it is the caller's now), or for a picture that did not
// decode: the caller loads it in place, which also words any failure. Taking
// the last one ends the thread.
bool take_prefetched_image(const std::string& path, bool key_black, PictureTexels& texels);
bool take_prefetched_sound(const std::string& path, SoundStart& start);
