/*
 * Reads a file in 64 KiB pieces until fread returns zero, then asks ferror whether that was the
 * end or a failure.
 */
#include "media/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool read_file_bytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    bytes.clear();
    uint8_t buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    const bool failed = std::ferror(file) != 0;
    // Taken before fclose, which may change errno.
    if (failed) error = std::strerror(errno);
    std::fclose(file);
    return !failed;
}
