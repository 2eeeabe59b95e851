// Decoding needs no GL, so it can run while the display opens, which is mostly
// the driver loading. Pictures are decoded under the 8192 cap; load_image
// checks the GL's own limit once it has a context.
#include "prefetch.h"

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

// Paths and keying are fixed while the thread runs; the rest is guarded.
struct Picture {
    std::string path;
    bool key_black = false;
    bool decoded = false;
    bool taken = false;
    PictureTexels texels;
};

struct Music {
    std::string path;  // empty: none asked for
    bool taken = false;
    SoundStart start;
};

struct Prefetch {
    std::vector<Picture> pictures;
    Music music;
    size_t finished = 0;  // the pictures, then the music, in order
    bool stop = false;
    std::mutex mutex;
    std::condition_variable progress;
    std::thread worker;
};
Prefetch prefetch;

bool stopping() {
    std::lock_guard lock(prefetch.mutex);
    return prefetch.stop;
}

void finish_one() {
    {
        std::lock_guard lock(prefetch.mutex);
        ++prefetch.finished;
    }
    prefetch.progress.notify_all();
}

// The thread's body; the browser, which gets no thread, leaves it unused.
[[maybe_unused]] void load_in_order() {
    for (Picture& picture : prefetch.pictures) {
        if (stopping()) return;
        std::vector<uint8_t> bytes;
        std::string error;
        PictureTexels texels;
        bool decoded = read_file_bytes(picture.path, bytes, error) &&
                       picture_texels(bytes, MAX_PICTURE_SIDE, picture.key_black, texels, error);
        {
            std::lock_guard lock(prefetch.mutex);
            picture.decoded = decoded;
            picture.texels = std::move(texels);
        }
        finish_one();
    }
    if (prefetch.music.path.empty() || stopping()) return;
    SoundStart start = start_sound(prefetch.music.path);
    {
        std::lock_guard lock(prefetch.mutex);
        prefetch.music.start = std::move(start);
    }
    finish_one();
}

// Waits for item `index` in the thread's order.
void wait_for(std::unique_lock<std::mutex>& lock, size_t index) {
    prefetch.progress.wait(lock, [index] { return prefetch.finished > index; });
}

// Called after each take, without the lock.
void end_when_all_taken() {
    bool all_taken;
    {
        std::lock_guard lock(prefetch.mutex);
        const auto& pictures = prefetch.pictures;
        all_taken =
            (prefetch.music.path.empty() || prefetch.music.taken) &&
            std::all_of(pictures.begin(), pictures.end(), [](const Picture& p) { return p.taken; });
    }
    if (all_taken) end_prefetch();
}

}  // namespace

void prefetch_files(const std::vector<ImageFile>& pictures, const std::string& music) {
    end_prefetch();
#ifdef __EMSCRIPTEN__
    // A page served as plain files gets no threads: everything loads in place.
    (void)pictures;
    (void)music;
#else
    for (const ImageFile& file : pictures) {
        Picture& picture = prefetch.pictures.emplace_back();
        picture.path = file.path;
        picture.key_black = (file.flags & LOAD_BLACK_TRANSPARENT) != 0;
    }
    prefetch.music.path = music;
    try {
        prefetch.worker = std::thread(load_in_order);
    } catch (const std::system_error&) {
        end_prefetch();  // no thread to be had: everything loads in place
    }
#endif
}

void end_prefetch() {
    {
        std::lock_guard lock(prefetch.mutex);
        prefetch.stop = true;
    }
    if (prefetch.worker.joinable()) prefetch.worker.join();
    prefetch.pictures.clear();
    prefetch.music = {};
    prefetch.finished = 0;
    prefetch.stop = false;
}

bool take_prefetched_image(const std::string& path, bool key_black, PictureTexels& texels) {
    bool decoded;
    {
        std::unique_lock lock(prefetch.mutex);
        auto& pictures = prefetch.pictures;
        auto found = std::find_if(pictures.begin(), pictures.end(), [&](const Picture& p) {
            return !p.taken && p.path == path && p.key_black == key_black;
        });
        if (found == pictures.end()) return false;
        wait_for(lock, static_cast<size_t>(found - pictures.begin()));
        found->taken = true;
        decoded = found->decoded;
        texels = std::move(found->texels);
    }
    end_when_all_taken();
    return decoded;
}

bool take_prefetched_sound(const std::string& path, SoundStart& start) {
    {
        std::unique_lock lock(prefetch.mutex);
        Music& music = prefetch.music;
        if (music.taken || music.path.empty() || music.path != path) return false;
        wait_for(lock, prefetch.pictures.size());
        music.taken = true;
        start = std::move(music.start);
    }
    end_when_all_taken();
    return true;
}
