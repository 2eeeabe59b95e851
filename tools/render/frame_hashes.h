// --frame-hashes: every picture a run presents, as a hash of its pixels under
// its frame on the grid of its rate, so that two runs can be compared picture
// for picture without keeping their pixels (tests/e2e/frame_hashes_check.py).
// One line a picture, "RATE FRAME HASH", with " dimmed" after a picture the
// dimming composed (which no plain run shows); the file is written whole or
// not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "options.h"
#include "output_file.h"

// 64-bit FNV-1a over the pixels eight bytes at a time, the tail byte by byte.
uint64_t picture_hash(const uint8_t* bytes, size_t count);

class FrameHashes {
  public:
    explicit FrameHashes(const std::string& path) : file_(path) {}
    bool prepare(std::string& error) { return file_.create(error); }
    void add(FrameRate fps, int64_t frame, uint64_t hash, bool dimmed);
    bool commit(std::string& error);
    int64_t count() const { return count_; }

  private:
    OutputFile file_;
    std::string text_ = "# afterglow frame hashes: rate, frame, FNV-1a of its RGB rows\n";
    int64_t count_ = 0;
};
