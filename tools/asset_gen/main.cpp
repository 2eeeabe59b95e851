// afterglow-assets OUT_DIR: writes the demo's pictures and music into OUT_DIR.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <thread>

#include "music/mastering.h"
#include "music/ogg_writer.h"
#include "music/track.h"
#include "pictures/pictures.h"
#include "pictures/png_writer.h"

#ifndef AFTERGLOW_FONT_DIR
#define AFTERGLOW_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace {

constexpr double kTargetLufs = -14.0;
// Vorbis can overshoot sample peaks a little on decoding; the extra dB below the -1 dBFS
// delivery ceiling absorbs that.
constexpr double kCeilingDb = -2.3;
constexpr float kVorbisQuality = 0.4f;

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Makes and writes all pictures; returns how many were written, or -1 with `error` set.
int write_pictures(const std::filesystem::path& out, std::string& error) {
    int written = 0;
    try {
        Fonts fonts(AFTERGLOW_FONT_DIR);
        for (const Picture& p : make_pictures(fonts)) {
            int channels = has_alpha(p.kind) ? 4 : 3;
            std::string path = (out / (p.stem + ".png")).string();
            if (!write_png(path, p.width, p.height, channels, p.pixels, error)) return -1;
            ++written;
        }
    } catch (const std::exception& e) {
        error = e.what();
        return -1;
    }
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: afterglow-assets OUT_DIR\n");
        return 2;
    }
    const auto started = Clock::now();
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "afterglow-assets: %s: %s\n", out.string().c_str(),
                     ec.message().c_str());
        return 1;
    }

    // Pictures and music share nothing, so they are made side by side; each output depends
    // only on its own inputs, never on which thread finishes first.
    std::string picture_error;
    int pictures = 0;
    double picture_seconds = 0;
    std::thread picture_thread([&] {
        pictures = write_pictures(out, picture_error);
        picture_seconds = seconds_since(started);
    });

    std::vector<float> music = render_house_track();
    MasterReport level = master_to(music, kTrackRate, kTargetLufs, kCeilingDb);
    const double music_seconds = seconds_since(started);
    std::string music_error;
    bool music_ok = write_ogg_vorbis((out / "house.ogg").string(), music, kTrackRate,
                                     kVorbisQuality, music_error);
    picture_thread.join();

    if (pictures < 0 || !music_ok) {
        std::fprintf(stderr, "afterglow-assets: %s\n",
                     (pictures < 0 ? picture_error : music_error).c_str());
        return 1;
    }
    std::printf(
        "afterglow-assets: pictures done at %.1f s, music at %.1f s; %.1f LUFS, peak %.1f dBFS\n",
        picture_seconds, music_seconds, level.loudness_lufs, level.peak_db);
    std::printf("afterglow-assets: wrote %d files in %.1f s\n", pictures + 1,
                seconds_since(started));
    return 0;
}
