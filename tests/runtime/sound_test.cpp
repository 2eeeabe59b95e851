// The music: damage inside the stream is skipped with every later sample still
// at its own position, files that cannot be music are refused by name, and
// playback starts at any frame exact to the sample, also while decoding goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "backends/sdl/audio_sdl.h"
#include "media/audio_clip.h"
#include "media/file_bytes.h"
#include "media/sound_file.h"
#include "runtime/prefetch.h"
#include "runtime/runtime.h"
#include "runtime/decoder_thread.h"
#include "runtime/sound_start.h"
#include "temp_files.h"

namespace {

constexpr const char* MUSIC = "data/house.ogg";

std::vector<uint8_t> music_bytes() {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(read_file_bytes(MUSIC, bytes, error)) << error;
    return bytes;
}

std::string write_temp(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = temp_file("sound_" + name);
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

const SoundData& clean_music() {
    static SoundData data = [] {
        SoundData d;
        std::string error;
        EXPECT_TRUE(decode_ogg(MUSIC, d, error)) << error;
        return d;
    }();
    return data;
}

// Runs of differing samples as (first, last) sample indices; runs closer than
// `join` samples count as one.
std::vector<std::pair<int64_t, int64_t>> differing_spans(const std::vector<int16_t>& a,
                                                         const std::vector<int16_t>& b,
                                                         int64_t join) {
    std::vector<std::pair<int64_t, int64_t>> spans;
    const auto n = static_cast<int64_t>(std::min(a.size(), b.size()));
    for (int64_t i = 0; i < n; ++i) {
        if (a[i] == b[i]) continue;
        if (!spans.empty() && i - spans.back().second <= join)
            spans.back().second = i;
        else
            spans.push_back({i, i});
    }
    return spans;
}

struct DamageCase {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    int places;
    double longest_gap_s;  // how much of the music may differ around each place
};

}  // namespace

// Flipped bytes fail a page's checksum and a cut-out span loses whole pages:
// the music must play on with a short gap, and every sample after the gap must
// be exactly the undamaged one at the same position (nothing shifted earlier).
TEST(DamagedMusic, PlaysOnWithEveryLaterSampleAtItsOwnPosition) {
    const DamageCase cases[] = {
        {"one flipped byte in the middle", [](auto& b) { b[b.size() / 2] ^= 0x5A; }, 1, 1.0},
        {"bytes flipped in three places",
         [](auto& b) {
             for (double at : {0.2, 0.5, 0.8}) b[static_cast<size_t>(b.size() * at)] ^= 0xFF;
         },
         3, 1.0},
        {"a span of 30000 bytes missing",
         [](auto& b) {
             auto at = b.begin() + static_cast<long>(b.size() * 0.3);
             b.erase(at, at + 30000);
         },
         1, 3.0},
    };
    const SoundData& clean = clean_music();
    ASSERT_FALSE(clean.samples.empty());
    for (const DamageCase& c : cases) {
        std::vector<uint8_t> bytes = music_bytes();
        c.damage(bytes);
        SoundData damaged;
        std::string error;
        ASSERT_TRUE(decode_ogg(write_temp("damaged.ogg", bytes), damaged, error))
            << c.what << ": " << error;
        EXPECT_EQ(damaged.rate, clean.rate) << c.what;
        EXPECT_EQ(damaged.samples.size(), clean.samples.size()) << c.what;
        const int64_t second = clean.rate * 2;
        auto spans = differing_spans(clean.samples, damaged.samples, second);
        EXPECT_EQ(spans.size(), static_cast<size_t>(c.places)) << c.what;
        for (auto [first, last] : spans)
            EXPECT_LT(last - first, static_cast<int64_t>(c.longest_gap_s * second))
                << c.what << ": frames differ from " << first / 2 << " to " << last / 2;
    }
}

// A stream cut short plays what it has, each sample where it belongs.
TEST(DamagedMusic, EndingEarlyKeepsWhatCameBefore) {
    std::vector<uint8_t> bytes = music_bytes();
    bytes.resize(bytes.size() * 6 / 10 + 1234);
    SoundData cut;
    std::string error;
    ASSERT_TRUE(decode_ogg(write_temp("cut.ogg", bytes), cut, error)) << error;
    const SoundData& clean = clean_music();
    EXPECT_GT(cut.samples.size(), clean.samples.size() * 55 / 100);
    EXPECT_LT(cut.samples.size(), clean.samples.size() * 65 / 100);
    EXPECT_TRUE(differing_spans(clean.samples, cut.samples, 0).empty());
}

// Refused at load time with one message that names the file and the reason,
// whether loaded in place or begun ahead by start-up's prefetch.
TEST(DamagedMusic, UnusableFilesAreRefusedByNameAndReason) {
    std::vector<uint8_t> music = music_bytes();
    std::vector<uint8_t> header_damaged = music;
    header_damaged[40] ^= 0x01;  // inside the identification header's page
    std::vector<uint8_t> headers_only(music.begin(), music.begin() + 4330);
    std::vector<uint8_t> picture = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13};
    const std::pair<std::string, std::string> cases[] = {
        {write_temp("header.ogg", header_damaged), "not an Ogg Vorbis file"},
        {write_temp("headers_only.ogg", headers_only), "no audio in file"},
        {write_temp("picture.ogg", picture), "not an Ogg Vorbis file"},
        {write_temp("empty.ogg", {}), "not an Ogg Vorbis file"},
        {temp_file("no_such_music.ogg"), "No such file or directory"},
    };
    for (bool prefetched : {false, true}) {
        for (const auto& [path, reason] : cases) {
            if (prefetched) prefetch_files({}, path);
            EXPECT_EQ(load_sound(path, 0), nullptr) << path;
            EXPECT_EQ(load_error(), path + ": " + reason);
        }
    }
}

// The loaded sound is decoded on in the background to exactly the whole file,
// also when start-up's prefetch decoded its first piece on another thread.
TEST(MusicLoading, BackgroundDecodingEndsWithTheWholeMusic) {
    for (bool prefetched : {false, true}) {
        if (prefetched) prefetch_files({}, MUSIC);
        const Sound* sound = load_sound(MUSIC, 0);
        ASSERT_NE(sound, nullptr) << load_error();
        const AudioClip* clip = sound_clip(sound);
        EXPECT_GT(clip->ready.load(), 0);
        EXPECT_EQ(clip->rate, clean_music().rate);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (clip->ready.load() < clip->frames && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<int16_t> samples(static_cast<size_t>(clip->frames) * 2, 0);
        clip_mix_into(*clip, 0, samples.data(), clip->frames);
        EXPECT_EQ(samples, clean_music().samples) << (prefetched ? "prefetched" : "in place");
    }
}

// Without a thread for the rest, loading says so in one line and decodes the
// whole music in place: no abort, nothing missing.
TEST(MusicLoading, NoDecodingThreadMeansTheWholeMusicDecodedInPlace) {
    refuse_decoder_threads(true);
    testing::internal::CaptureStderr();
    const Sound* sound = load_sound(MUSIC, 0);
    std::string said = testing::internal::GetCapturedStderr();
    refuse_decoder_threads(false);
    ASSERT_NE(sound, nullptr) << load_error();
    EXPECT_NE(said.find("cannot start the music's decoding thread"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    const AudioClip* clip = sound_clip(sound);
    ASSERT_EQ(clip->ready.load(), clip->frames) << "not decoded in place";
    std::vector<int16_t> samples(static_cast<size_t>(clip->frames) * 2, 0);
    clip_mix_into(*clip, 0, samples.data(), clip->frames);
    EXPECT_EQ(samples, clean_music().samples);
}

namespace {

// Plays `clip` from `start_frame` for about `seconds` through SDL's disk driver
// (which takes buffers at the real-time pace) and returns what the device was
// given; nothing when no device was opened.
std::vector<int16_t> play_to_file(const AudioClip* clip, int64_t start_frame, double seconds,
                                  const std::function<void()>& meanwhile = {}) {
    std::string path = temp_file("sound_device.raw");
    std::remove(path.c_str());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    audio_play(clip, start_frame);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    if (meanwhile) meanwhile();
    audio_close();
    std::vector<uint8_t> bytes;
    std::string error;
    read_file_bytes(path, bytes, error);
    std::vector<int16_t> samples(bytes.size() / 2);
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

}  // namespace

namespace {

// True when `played` is the music from `start_frame` on, exact to the sample:
// it may open with whole device buffers of silence while the new device was
// still paused (the clip not yet begun), then silence while decoding had not
// got there (the clip running on), then every sample at its own position.
bool plays_music_from(const std::vector<int16_t>& played, int64_t start_frame) {
    constexpr size_t BUFFER = 512 * 2;  // the device's buffer, in samples
    const std::vector<int16_t>& music = clean_music().samples;
    size_t silent = 0;
    while (silent < played.size() && played[silent] == 0) ++silent;
    if (silent == played.size()) return false;
    for (size_t paused = 0; paused <= silent; paused += BUFFER) {
        const size_t from = static_cast<size_t>(start_frame) * 2 + silent - paused;
        if (from + played.size() - silent <= music.size() &&
            std::equal(played.begin() + static_cast<long>(silent), played.end(),
                       music.begin() + static_cast<long>(from)))
            return true;
    }
    return false;
}

}  // namespace

// Started beyond what is decoded, the channel runs on in silence until decoding
// gets there, then plays each frame at its own position: never an earlier frame late.
TEST(MusicPlayback, StartsAtTheGivenFrameExactlyWhileStillDecoding) {
    const Sound* sound = load_sound(MUSIC, 0);
    ASSERT_NE(sound, nullptr) << load_error();
    const AudioClip* clip = sound_clip(sound);
    const int64_t start = 30LL * clip->rate + 123;
    std::vector<int16_t> played = play_to_file(clip, start, 1.0);
    ASSERT_GT(played.size(), 40000u);
    EXPECT_TRUE(plays_music_from(played, start));
    EXPECT_FALSE(plays_music_from(played, start + 1));
}

// From frame 0 the device gets the music from its first sample; past the end
// nothing is left to play.
TEST(MusicPlayback, StartFrameZeroAndPastTheEnd) {
    const Sound* sound = load_sound(MUSIC, 0);
    ASSERT_NE(sound, nullptr) << load_error();
    const AudioClip* clip = sound_clip(sound);
    std::vector<int16_t> played = play_to_file(clip, 0, 0.3);
    ASSERT_GT(played.size(), 2000u);
    EXPECT_TRUE(plays_music_from(played, 0));
    played = play_to_file(clip, clip->frames, 0.2);
    EXPECT_TRUE(played.empty()) << "the device was opened for nothing";
}

// Paused, the device is given silence and the music does not advance; let go,
// it goes on from the very next sample: with the silence cut out, what the
// device got is one stretch of the music, nothing heard twice or skipped.
TEST(MusicPlayback, APauseFreezesTheMusicAndResumesAtTheNextSample) {
    const Sound* sound = load_sound(MUSIC, 0);
    ASSERT_NE(sound, nullptr) << load_error();
    const AudioClip* clip = sound_clip(sound);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (clip->ready.load() < clip->frames && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int64_t start = 82LL * clip->rate + 57;
    auto pause_and_resume = [] {
        audio_freeze(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        audio_freeze(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    };
    std::vector<int16_t> played = play_to_file(clip, start, 0.4, pause_and_resume);
    // Whole device buffers of silence are the pause's (and the paused new
    // device's first ones): the music has none so long.
    constexpr size_t BUFFER = 512 * 2;
    std::vector<int16_t> heard;
    size_t silent_buffers = 0;
    for (size_t at = 0; at + BUFFER <= played.size(); at += BUFFER) {
        const auto first = played.begin() + static_cast<long>(at);
        if (std::all_of(first, first + BUFFER, [](int16_t v) { return v == 0; }))
            ++silent_buffers;
        else
            heard.insert(heard.end(), first, first + BUFFER);
    }
    EXPECT_GE(silent_buffers, 20u) << "no pause was heard";
    ASSERT_GT(heard.size(), 40000u);
    const std::vector<int16_t>& music = clean_music().samples;
    const size_t from = static_cast<size_t>(start) * 2;
    ASSERT_LE(from + heard.size(), music.size());
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), music.begin() + static_cast<long>(from)))
        << "not one stretch of the music from the start sample";
}
