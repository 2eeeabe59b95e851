// Decoding needs no GL, so it can run while the display opens, which is mostly
// the driver loading. Pictures are decoded under the 8192 cap; load_image
// checks the GL's own limit once it has a context.
//
// The thread works from the end of the list, the music first, while start-up
// takes from the front: whatever the thread has not begun when start-up needs
// it is loaded in place. On a busy machine, where the thread gets little time,
// start-up so never waits on it more than once.
#include "runtime/prefetch.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "media/file_bytes.h"
#include "media/image_file.h"
#include "runtime/load_flags.h"

namespace {

enum class Stage { waiting, loading, loaded, taken };

// Paths and keying are fixed while the thread runs; the rest is guarded.
struct Picture {
    std::string path;
    bool key_black = false;
    Stage stage = Stage::waiting;
    bool decoded = false;
    PictureTexels texels;
};

struct Music {
    std::string path;  // empty: none asked for
    Stage stage = Stage::taken;
    SoundStart start;
};

struct Prefetch {
    std::vector<Picture> pictures;
    Music music;
    bool stop = false;
    std::mutex mutex;
    std::condition_variable progress;
    std::thread worker;
};
Prefetch prefetch;

// The next thing for the thread, marked as begun; null when nothing is left.
Stage* next_to_load(Picture*& picture) {
    picture = nullptr;
    if (prefetch.stop) return nullptr;
    if (prefetch.music.stage == Stage::waiting) return &prefetch.music.stage;
    auto& pictures = prefetch.pictures;
    auto last = std::find_if(pictures.rbegin(), pictures.rend(),
                             [](const Picture& p) { return p.stage == Stage::waiting; });
    if (last == pictures.rend()) return nullptr;
    picture = &*last;
    return &picture->stage;
}

// The thread's body; the browser, which gets no thread, leaves it unused.
[[maybe_unused]] void load_from_the_end() {
    std::unique_lock lock(prefetch.mutex);
    Picture* picture;
    while (Stage* stage = next_to_load(picture)) {
        *stage = Stage::loading;
        lock.unlock();
        std::vector<uint8_t> bytes;
        std::string error;
        PictureTexels texels;
        SoundStart sound;
        bool decoded = false;
        if (picture)
            decoded = read_file_bytes(picture->path, bytes, error) &&
                      picture_texels(bytes, MAX_PICTURE_SIDE, picture->key_black, texels, error);
        else
            sound = start_sound(prefetch.music.path);
        lock.lock();
        if (picture) {
            picture->decoded = decoded;
            picture->texels = std::move(texels);
        } else {
            prefetch.music.start = std::move(sound);
        }
        *stage = Stage::loaded;
        prefetch.progress.notify_all();
    }
}

// Takes a prefetched thing at `stage`: false when the thread has not begun it,
// which leaves it to the caller; otherwise waits until it is loaded.
bool claim(std::unique_lock<std::mutex>& lock, Stage& stage) {
    if (stage == Stage::waiting) {
        stage = Stage::taken;
        return false;
    }
    prefetch.progress.wait(lock, [&stage] { return stage == Stage::loaded; });
    stage = Stage::taken;
    return true;
}

// Called after each take, without the lock.
void end_when_all_taken() {
    bool all_taken;
    {
        std::lock_guard lock(prefetch.mutex);
        const auto& pictures = prefetch.pictures;
        all_taken = prefetch.music.stage == Stage::taken &&
                    std::all_of(pictures.begin(), pictures.end(),
                                [](const Picture& p) { return p.stage == Stage::taken; });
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
    if (!music.empty()) prefetch.music.stage = Stage::waiting;
    try {
        prefetch.worker = std::thread(load_from_the_end);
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
    prefetch.stop = false;
}

bool take_prefetched_image(const std::string& path, bool key_black, PictureTexels& texels) {
    bool decoded = false;
    {
        std::unique_lock lock(prefetch.mutex);
        auto& pictures = prefetch.pictures;
        auto found = std::find_if(pictures.begin(), pictures.end(), [&](const Picture& p) {
            return p.stage != Stage::taken && p.path == path && p.key_black == key_black;
        });
        if (found == pictures.end()) return false;
        if (claim(lock, found->stage)) {
            decoded = found->decoded;
            texels = std::move(found->texels);
        }
    }
    end_when_all_taken();
    return decoded;
}

bool take_prefetched_sound(const std::string& path, SoundStart& start) {
    bool loaded = false;
    {
        std::unique_lock lock(prefetch.mutex);
        Music& music = prefetch.music;
        if (music.stage == Stage::taken || music.path != path) return false;
        loaded = claim(lock, music.stage);
        if (loaded) start = std::move(music.start);
    }
    end_when_all_taken();
    return loaded;
}
