// What the fuzz targets run on one input, shared with the suite's replay of
// every input that ever crashed or hung.
#pragma once

#include <cstddef>
#include <cstdint>

// A picture file's bytes to the texels a texture is made of, with and without
// black keying. True when the picture was accepted.
bool fuzz_picture(const uint8_t* data, size_t size);
// Ogg Vorbis bytes to the decoded clip, read back the way the mixer reads it.
// True when the stream was accepted.
bool fuzz_music(const uint8_t* data, size_t size);
