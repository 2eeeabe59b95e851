// Decoding needs no GL, so it can run while the display opens, which is mostly
// the driver loading. Each picture is decoded under the 8192 cap; load_image
// checks the GL's own limit once it has a context.
#include "image_prefetch.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "file_bytes.h"
#include "image_file.h"
#include "platform.h"

namespace {

struct Prefetched {
    std::string path;  // path and keying are fixed while the thread runs
    bool key_black = false;
    bool decoded = false;
    bool taken = false;
    PictureTexels texels;
};

struct Prefetch {
    std::vector<Prefetched> pictures;
    size_t finished = 0;  // pictures before this index are decoded or failed
    bool stop = false;
    std::mutex mutex;
    std::condition_variable progress;
    std::thread worker;
};
Prefetch prefetch;

void decode_in_order() {
    for (size_t i = 0; i < prefetch.pictures.size(); ++i) {
        {
            std::lock_guard lock(prefetch.mutex);
            if (prefetch.stop) return;
        }
        const Prefetched& picture = prefetch.pictures[i];
        std::vector<uint8_t> bytes;
        std::string error;
        PictureTexels texels;
        bool decoded = read_file_bytes(picture.path, bytes, error) &&
                       picture_texels(bytes, MAX_PICTURE_SIDE, picture.key_black, texels, error);
        {
            std::lock_guard lock(prefetch.mutex);
            prefetch.pictures[i].decoded = decoded;
            prefetch.pictures[i].texels = std::move(texels);
            prefetch.finished = i + 1;
        }
        prefetch.progress.notify_all();
    }
}

}  // namespace

void prefetch_images(const std::vector<ImageFile>& files) {
    end_image_prefetch();
#ifdef __EMSCRIPTEN__
    // A page served as plain files gets no threads: pictures decode at load.
    (void)files;
#else
    for (const ImageFile& file : files) {
        Prefetched& picture = prefetch.pictures.emplace_back();
        picture.path = file.path;
        picture.key_black = (file.flags & LOAD_BLACK_TRANSPARENT) != 0;
    }
    try {
        prefetch.worker = std::thread(decode_in_order);
    } catch (const std::system_error&) {
        prefetch.pictures.clear();  // no thread to be had: everything loads in place
    }
#endif
}

void end_image_prefetch() {
    {
        std::lock_guard lock(prefetch.mutex);
        prefetch.stop = true;
    }
    if (prefetch.worker.joinable()) prefetch.worker.join();
    prefetch.pictures.clear();
    prefetch.finished = 0;
    prefetch.stop = false;
}

bool take_prefetched_image(const std::string& path, bool key_black, PictureTexels& texels) {
    std::unique_lock lock(prefetch.mutex);
    auto& pictures = prefetch.pictures;
    auto found = std::find_if(pictures.begin(), pictures.end(), [&](const Prefetched& p) {
        return !p.taken && p.path == path && p.key_black == key_black;
    });
    if (found == pictures.end()) return false;
    const auto index = static_cast<size_t>(found - pictures.begin());
    prefetch.progress.wait(lock, [index] { return prefetch.finished > index; });
    found->taken = true;
    const bool decoded = found->decoded;
    texels = std::move(found->texels);
    const bool all_taken =
        std::all_of(pictures.begin(), pictures.end(), [](const Prefetched& p) { return p.taken; });
    lock.unlock();
    if (all_taken) end_image_prefetch();
    return decoded;
}
