/*
 * Keeps output under a temporary name until it is complete. create comes first, the caller then
 * fills temporary_path(), and commit renames it over the final file; discard, also run by the
 * destructor, removes it otherwise. pending_ records whether there is a temporary to remove.
 */
#include "output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// ".demo.partial-1234.mp4" beside "demo.mp4": the extension stays last because
// ffmpeg picks the container from it.
std::string temporary_name(const std::string& final_path) {
    std::filesystem::path path(final_path);
    std::string name = "." + path.stem().string() + ".partial-" + std::to_string(getpid()) +
                       path.extension().string();
    return (path.parent_path() / name).string();
}

}  // namespace

OutputFile::OutputFile(std::string final_path)
    : final_(std::move(final_path)), temporary_(temporary_name(final_)) {}

OutputFile::~OutputFile() {
    discard();
}

bool OutputFile::create(std::string& error) {
    int fd = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + final_ + ": " + std::strerror(errno);
        return false;
    }
    // Only the empty file is wanted here; writers open it again by its path.
    close(fd);
    pending_ = true;
    return true;
}

bool OutputFile::commit(std::string& error) {
    if (std::rename(temporary_.c_str(), final_.c_str()) != 0) {
        error = "cannot rename " + temporary_ + " to " + final_ + ": " + std::strerror(errno);
        discard();
        return false;
    }
    // The temporary name is gone after the rename, so the destructor has nothing to remove.
    pending_ = false;
    return true;
}

void OutputFile::discard() {
    if (pending_) std::remove(temporary_.c_str());
    pending_ = false;
}
