// afterglow-render's videos as a video site and a player take them: the
// picture scaled by whole factors, BT.709 and tagged so, the encoder's settings
// for upload, and stills scaled the same way. Each case renders a fraction of a
// second with the built program and checks the file with ffprobe and ffmpeg.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace fs = std::filesystem;
using namespace program_run;

namespace {

constexpr int WIDTH = 640, HEIGHT = 480;

Finished render(std::vector<std::string> args, const fs::path& folder) {
    args.insert(args.begin(), render_program());
    return run_program(args, folder);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

std::string seconds_text(int ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%03d", ms / 1000, ms % 1000);
    return text;
}

std::string still_name(int ms) {
    char name[32];
    std::snprintf(name, sizeof name, "t%04d.%03d.png", ms / 1000, ms % 1000);
    return name;
}

fs::path make_folder(const std::string& tag) {
    std::string pattern = (fs::temp_directory_path() / ("afterglow_" + tag + "_XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

// Every frame of `file` as rgb24, converted the way a player's shader does it:
// from the matrix and range the file is tagged with, with full precision and
// chroma interpolated between its samples. (ffmpeg's default conversion also
// reads the tags but truncates, which alone costs about a level on average.)
std::string decoded_rgb(const fs::path& file, const fs::path& folder) {
    fs::path raw = folder / "decoded.rgb";
    Finished done = run_program({"ffmpeg", "-v", "error", "-y", "-i", file.string(), "-vf",
                                 "scale=flags=bilinear+accurate_rnd+full_chroma_int,format=rgb24",
                                 "-f", "rawvideo", raw.string()},
                                folder);
    EXPECT_EQ(done.status, 0) << done.err;
    std::string bytes = read_file(raw);
    fs::remove(raw);
    return bytes;
}

// A PNG's pixels, unchanged.
std::string png_rgb(const fs::path& file, const fs::path& folder) {
    fs::path raw = folder / "png.rgb";
    Finished done = run_program({"ffmpeg", "-v", "error", "-y", "-i", file.string(), "-f",
                                 "rawvideo", "-pix_fmt", "rgb24", raw.string()},
                                folder);
    EXPECT_EQ(done.status, 0) << done.err;
    std::string bytes = read_file(raw);
    fs::remove(raw);
    return bytes;
}

using Fields = std::map<std::string, std::string>;

// ffprobe's key=value lines for one stream ("v:0", "a:0").
Fields probe_stream(const fs::path& file, const std::string& stream, const fs::path& folder) {
    Finished done =
        run_program({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                     "stream=codec_name,profile,width,height,pix_fmt,color_space,"
                     "color_primaries,color_transfer,color_range,has_b_frames,"
                     "sample_rate,channels,bit_rate",
                     "-of", "default=noprint_wrappers=1", file.string()},
                    folder);
    EXPECT_EQ(done.status, 0) << done.err;
    Fields fields;
    for (const std::string& line : lines(done.out)) {
        auto eq = line.find('=');
        if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return fields;
}

struct Packet {
    int64_t pts;
    bool key;
};

// The video's packets in decoding order.
std::vector<Packet> video_packets(const fs::path& file, const fs::path& folder) {
    Finished done =
        run_program({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                     "packet=pts,flags", "-of", "csv=p=0", file.string()},
                    folder);
    EXPECT_EQ(done.status, 0) << done.err;
    std::vector<Packet> packets;
    for (const std::string& line : lines(done.out)) {
        auto comma = line.find(',');
        if (comma == std::string::npos) continue;
        packets.push_back({std::stoll(line.substr(0, comma)), line[comma + 1] == 'K'});
    }
    return packets;
}

// The types of an MP4 or MOV file's top-level boxes, in file order.
std::vector<std::string> top_level_boxes(const fs::path& file) {
    std::string bytes = read_file(file);
    std::vector<std::string> types;
    size_t at = 0;
    while (at + 8 <= bytes.size()) {
        auto byte = [&](size_t i) { return uint64_t(uint8_t(bytes[at + i])); };
        uint64_t size = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        types.push_back(bytes.substr(at + 4, 4));
        if (size == 1 && at + 16 <= bytes.size()) {
            size = 0;
            for (size_t i = 8; i < 16; ++i) size = size << 8 | byte(i);
        } else if (size == 0) {
            break;  // runs to the end of the file
        }
        if (size < 8) break;
        at += size;
    }
    return types;
}

class Video : public ::testing::Test {
  protected:
    fs::path folder;

    void SetUp() override {
        ASSERT_TRUE(fs::exists(render_program())) << "build afterglow-render first";
        folder = make_folder("video_test");
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override { fs::remove_all(folder); }
};

// --- what the file carries, for each size and encoder ---------------------

struct StreamCase {
    const char* name;
    int scale;
    const char* file;
    const char* video_codec;  // nullptr: the default
    const char* audio_codec;
    const char* expect_video;  // codec names as ffprobe gives them
    const char* expect_audio;
    bool audio_48k;  // an audio encoder the renderer sets up
};

class Streams : public Video, public ::testing::WithParamInterface<StreamCase> {};

// 1.2 s at 10 frames/s: twelve frames, so the half-second groups of pictures
// start at frames 0, 5 and 10.
TEST_P(Streams, CarryTheColourTagsAtEverySizeAndTheUploadSettings) {
    const StreamCase& c = GetParam();
    fs::path video = folder / c.file;
    std::vector<std::string> args = {
        "--video", video.string(), "--fps", "10",      "--from",
        "30",      "--to",         "31.2",  "--scale", std::to_string(c.scale)};
    if (c.video_codec) args.insert(args.end(), {"--video-codec", c.video_codec});
    if (c.audio_codec) args.insert(args.end(), {"--audio-codec", c.audio_codec});
    Finished done = render(args, folder);
    ASSERT_EQ(done.status, 0) << done.err;

    Fields picture = probe_stream(video, "v:0", folder);
    EXPECT_EQ(picture["codec_name"], c.expect_video);
    EXPECT_EQ(picture["width"], std::to_string(WIDTH * c.scale));
    EXPECT_EQ(picture["height"], std::to_string(HEIGHT * c.scale));
    EXPECT_EQ(picture["pix_fmt"], "yuv420p");
    EXPECT_EQ(picture["color_space"], "bt709");
    EXPECT_EQ(picture["color_primaries"], "bt709");
    EXPECT_EQ(picture["color_transfer"], "bt709");
    EXPECT_EQ(picture["color_range"], "tv");

    Fields sound = probe_stream(video, "a:0", folder);
    EXPECT_EQ(sound["codec_name"], c.expect_audio);
    if (c.audio_48k) {
        // Resampled from the music's 44.1 kHz.
        EXPECT_EQ(sound["sample_rate"], "48000");
        EXPECT_EQ(sound["channels"], "2");
    }

    std::string extension = video.extension().string();
    bool quicktime = extension == ".mp4" || extension == ".mov";
    if (quicktime) {
        auto boxes = top_level_boxes(video);
        auto moov = std::find(boxes.begin(), boxes.end(), "moov");
        auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
        EXPECT_TRUE(moov < mdat && mdat != boxes.end()) << "the index is not first";
    }

    if (!c.video_codec) {
        EXPECT_EQ(picture["profile"], "High");
        EXPECT_NE(picture["has_b_frames"], "0");
        EXPECT_EQ(sound["profile"], "LC");
        // AAC at 320 kb/s (ffmpeg's default would be 128); Matroska keeps no stream rate.
        if (quicktime) {
            EXPECT_NEAR(std::stod(sound["bit_rate"]), 320000, 40000);
        }

        // A key frame every five frames and nowhere else, and closed: nothing
        // decoded after a key frame is shown before it.
        auto packets = video_packets(video, folder);
        ASSERT_EQ(packets.size(), 12u);
        std::vector<int64_t> order;
        for (const Packet& packet : packets) order.push_back(packet.pts);
        std::sort(order.begin(), order.end());
        std::vector<size_t> key_frames;
        int64_t last_key_pts = INT64_MIN;
        for (const Packet& packet : packets) {
            if (packet.key) {
                key_frames.push_back(std::find(order.begin(), order.end(), packet.pts) -
                                     order.begin());
                last_key_pts = packet.pts;
            }
            EXPECT_GE(packet.pts, last_key_pts) << "a frame reaches back past a key frame";
        }
        EXPECT_EQ(key_frames, (std::vector<size_t>{0, 5, 10}));
        // Two B-frames at most between references: some packet comes out of order.
        EXPECT_FALSE(
            std::is_sorted(packets.begin(), packets.end(),
                           [](const Packet& a, const Packet& b) { return a.pts < b.pts; }));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, Streams,
    ::testing::Values(
        StreamCase{"x4_mp4", 4, "upload.mp4", nullptr, nullptr, "h264", "aac", true},
        StreamCase{"x2_mov", 2, "clip.mov", nullptr, nullptr, "h264", "aac", true},
        StreamCase{"x1_mkv", 1, "clip.mkv", nullptr, nullptr, "h264", "aac", true},
        StreamCase{"vp9_opus_webm", 1, "clip.webm", "libvpx-vp9", "libopus", "vp9", "opus", true},
        // Encoders the renderer knows nothing of still get the scale and the tags.
        StreamCase{"other_encoders_mkv", 3, "clip.mkv", "mpeg4", "flac", "mpeg4", "flac", false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- colours ----------------------------------------------------------------

struct Scene {
    const char* name;
    int from_ms;
};

// Three frames at 10 frames/s from each: the key frame and frames predicted from it.
constexpr int COLOUR_FPS = 10, COLOUR_FRAMES = 3, COLOUR_SCALE = 4;

const Scene COLOUR_SCENES[] = {
    {"pastel_glow", 5000},
    {"blue_star_tiles", 10000},
    {"dark_red_cyan_text", 22000},
    {"sun_over_blue_feedback", 30000},
    {"mosaic", 105000},
};

class Colours : public Video, public ::testing::WithParamInterface<Scene> {
  protected:
    // The stills of every scene's frames, drawn once for all scenes.
    static inline fs::path stills;

    static void SetUpTestSuite() {
        stills = make_folder("video_test_stills");
        std::string times;
        for (const Scene& scene : COLOUR_SCENES)
            for (int frame = 0; frame < COLOUR_FRAMES; ++frame)
                times += (times.empty() ? "" : ",") +
                         seconds_text(scene.from_ms + frame * 1000 / COLOUR_FPS);
        Finished done = render({"--frames", (stills / "png").string(), "--fps",
                                std::to_string(COLOUR_FPS), "--at", times},
                               stills);
        EXPECT_EQ(done.status, 0) << done.err;
    }
    static void TearDownTestSuite() { fs::remove_all(stills); }
};

// A frame decoded from an x4 video, one pixel from the middle of each 4 x 4
// block, is the still of the same frame give or take the encoder's loss.
TEST_P(Colours, ScaledVideoFramesMatchTheirStills) {
    const Scene& scene = GetParam();
    const int n = COLOUR_SCALE;
    fs::path video = folder / "clip.mp4";
    Finished done = render({"--video", video.string(), "--fps", std::to_string(COLOUR_FPS),
                            "--from", seconds_text(scene.from_ms), "--to",
                            seconds_text(scene.from_ms + COLOUR_FRAMES * 1000 / COLOUR_FPS),
                            "--scale", std::to_string(n)},
                           folder);
    ASSERT_EQ(done.status, 0) << done.err;
    std::string decoded = decoded_rgb(video, folder);
    const size_t frame_bytes = size_t(WIDTH) * HEIGHT * 3 * n * n;
    ASSERT_EQ(decoded.size(), frame_bytes * COLOUR_FRAMES);

    double difference[3] = {0, 0, 0};
    size_t pixels = 0, within_10 = 0;
    for (int frame = 0; frame < COLOUR_FRAMES; ++frame) {
        fs::path still = stills / "png" / still_name(scene.from_ms + frame * 1000 / COLOUR_FPS);
        std::string expected = png_rgb(still, folder);
        ASSERT_EQ(expected.size(), size_t(WIDTH) * HEIGHT * 3) << still;
        const char* picture = decoded.data() + frame * frame_bytes;
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                const char* want = expected.data() + (size_t(y) * WIDTH + x) * 3;
                const char* got =
                    picture + ((size_t(y) * n + n / 2) * WIDTH * n + size_t(x) * n + n / 2) * 3;
                int worst = 0;
                for (int c = 0; c < 3; ++c) {
                    int d = std::abs(int(uint8_t(want[c])) - int(uint8_t(got[c])));
                    difference[c] += d;
                    worst = std::max(worst, d);
                }
                ++pixels;
                if (worst <= 10) ++within_10;
            }
        }
    }
    double share_within_10 = double(within_10) / double(pixels);
    std::printf("%s: mean difference R %.2f G %.2f B %.2f, %.2f %% within 10\n", scene.name,
                difference[0] / pixels, difference[1] / pixels, difference[2] / pixels,
                100 * share_within_10);
    for (int c = 0; c < 3; ++c) EXPECT_LE(difference[c] / pixels, 1.5) << "channel " << c;
    EXPECT_GE(share_within_10, 0.99);
}

INSTANTIATE_TEST_SUITE_P(Scenes, Colours, ::testing::ValuesIn(COLOUR_SCENES),
                         [](const auto& info) { return std::string(info.param.name); });

// --- stills -----------------------------------------------------------------

// The same still at 1 and at N: every pixel an N x N block of its colour.
TEST_F(Video, StillsAreScaledByNearestNeighbour) {
    const std::string at = "30";
    ASSERT_EQ(
        render({"--frames", (folder / "x1").string(), "--fps", "10", "--at", at}, folder).status,
        0);
    std::string original = png_rgb(folder / "x1" / still_name(30000), folder);
    ASSERT_EQ(original.size(), size_t(WIDTH) * HEIGHT * 3) << "stills stay 640 x 480 by default";
    for (int n : {2, 3}) {
        SCOPED_TRACE("--scale " + std::to_string(n));
        fs::path dir = folder / ("x" + std::to_string(n));
        Finished done = render(
            {"--frames", dir.string(), "--fps", "10", "--at", at, "--scale", std::to_string(n)},
            folder);
        ASSERT_EQ(done.status, 0) << done.err;
        std::string scaled = png_rgb(dir / still_name(30000), folder);
        ASSERT_EQ(scaled.size(), original.size() * n * n);
        size_t wrong = 0;
        for (int y = 0; y < HEIGHT * n; ++y)
            for (int x = 0; x < WIDTH * n; ++x)
                if (scaled.compare((size_t(y) * WIDTH * n + x) * 3, 3, original,
                                   (size_t(y / n) * WIDTH + x / n) * 3, 3) != 0)
                    ++wrong;
        EXPECT_EQ(wrong, 0u);
    }
}

// --- the command line ---------------------------------------------------------

TEST_F(Video, BadScalesAreBadArguments) {
    std::string video = (folder / "out.mp4").string(), frames = (folder / "stills").string();
    const std::vector<std::vector<std::string>> cases = {
        {"--video", video, "--scale", "0"},  {"--video", video, "--scale", "9"},
        {"--video", video, "--scale", "x"},  {"--video", video, "--scale", "1.5"},
        {"--video", video, "--scale", "-2"}, {"--frames", frames, "--scale", "10"},
        {"--bench", "--scale", "2"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const std::string& arg : args) shown += arg + " ";
        SCOPED_TRACE(shown);
        Finished done = render(args, folder);
        EXPECT_EQ(done.status, 2);
        EXPECT_EQ(lines(done.err).size(), 1u) << done.err;
        EXPECT_TRUE(fs::is_empty(folder)) << "something was written";
    }
    Finished help = render({"--help"}, folder);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--scale N"), std::string::npos);
}

}  // namespace
