/*
 * Gathers one line of text per picture in memory and writes them all in commit(), so the file is
 * committed only after a complete write.
 */
#include "frame_hashes.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>

uint64_t picture_hash(const uint8_t* bytes, size_t count) {
    constexpr uint64_t PRIME = 1099511628211ull;
    uint64_t hash = 1469598103934665603ull;
    size_t i = 0;
    // Takes whole words first: 20 bytes make two words and four single bytes. memcpy allows any
    // alignment, and the word has the machine's byte order, so hashes compare only between
    // machines that share it.
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        hash = (hash ^ word) * PRIME;
    }
    for (; i < count; ++i) hash = (hash ^ bytes[i]) * PRIME;
    return hash;
}

void FrameHashes::add(FrameRate fps, int64_t frame, uint64_t hash, bool dimmed) {
    char line[96];
    std::snprintf(line, sizeof line, "%" PRId64 "/%" PRId64 " %" PRId64 " %016" PRIx64 "%s\n",
                  fps.num, fps.den, frame, hash, dimmed ? " dimmed" : "");
    text_ += line;
    ++count_;
}

bool FrameHashes::commit(std::string& error) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(
        std::fopen(file_.temporary_path().c_str(), "wb"), std::fclose);
    bool written = out && std::fwrite(text_.data(), 1, text_.size(), out.get()) == text_.size();
    // The close is part of the write: a full disk may show only here, and the commit below must
    // not follow it.
    if (written) written = std::fclose(out.release()) == 0;
    if (!written) {
        error = "cannot write " + file_.temporary_path() + ": " + std::strerror(errno);
        return false;
    }
    return file_.commit(error);
}
