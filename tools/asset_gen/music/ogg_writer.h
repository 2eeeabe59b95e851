// Ogg Vorbis encoding of interleaved stereo floats.
#pragma once

#include <string>
#include <vector>

// `quality` is libvorbis's VBR quality (-0.1 .. 1). A fixed stream serial number keeps
// the file identical from run to run.
bool write_ogg_vorbis(const std::string& path, const std::vector<float>& interleaved, int rate,
                      float quality, std::string& error);
