// Start-up's files begun ahead, before the display opens, on a thread of their
// own (none in the browser): the pictures decoded and the music's first piece.
// load_image and load_sound of the same files take what the thread has done,
// wait for what it is doing and load in place what it has not begun; the
// thread ends when the last is taken.
#pragma once

#include <string>
#include <vector>

#include "media/picture_texels.h"
#include "runtime/sound_start.h"

struct ImageFile {
    std::string path;
    int flags = 0;  // runtime/load_flags.h
};
void prefetch_files(const std::vector<ImageFile>& pictures, const std::string& music);
// Stops the thread and drops the rest, for a start-up that ends early.
void end_prefetch();

// Each moves out what the thread made of the file, waiting for it if the
// thread is on it. False when the file was not prefetched, or the thread had
// not begun it (it is the caller's now), or for a picture that did not
// decode: the caller loads it in place, which also words any failure. Taking
// the last one ends the thread.
bool take_prefetched_image(const std::string& path, bool key_black, PictureTexels& texels);
bool take_prefetched_sound(const std::string& path, SoundStart& start);
