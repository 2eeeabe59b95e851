// afterglow-render as a user runs it: the built program in a subprocess, its
// video checked with ffprobe and ffmpeg, its stills, its scene log and its
// refusals of bad command lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "program_run.h"

namespace fs = std::filesystem;
using namespace program_run;

namespace {

// The tests run the program on short stretches of the demo in a temporary folder, then check the
// files, the text and the exit status it leaves. Expected frames are worked out here from the
// frame rate: a time that falls between two frames means the later one, and an end time is
// exclusive. Videos are decoded through ffmpeg and compared within tolerances, since their coding
// is lossy, while stills and picture hashes must match exactly between runs. The scene log is
// checked against a schedule recomputed from each scene's end second, with each scene starting on
// the frame after the last one's end.
std::string music_file() {
    return program_folder() + "/data/house.ogg";
}

// Any run of blanks separates two words, so the padding of a table's columns does not matter to
// the tests that read it.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

// Empty lines are dropped, so a count of lines is a count of lines with something on them, and an
// index into the result skips the gaps between tables.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

// ffprobe's key=value lines for one stream ("v:0", "a:0") or the container ("").
std::map<std::string, std::string> probe(const fs::path& file, const std::string& stream,
                                         const fs::path& folder) {
    std::vector<std::string> args = {"ffprobe", "-v", "error", "-of", "default=noprint_wrappers=1"};
    if (stream.empty()) {
        args.insert(args.end(), {"-show_entries", "format=duration,nb_streams"});
    } else {
        // -count_frames makes ffprobe read the stream through and count, so nb_read_frames is what
        // the file really holds and not what its header claims.
        args.insert(args.end(), {"-count_frames", "-select_streams", stream, "-show_entries",
                                 "stream=codec_name,width,height,pix_fmt,r_frame_rate,duration,"
                                 "nb_read_frames,sample_rate,channels"});
    }
    args.push_back(file.string());
    Finished done = run_program(args, folder);
    EXPECT_EQ(done.status, 0) << done.err;
    std::map<std::string, std::string> fields;
    for (const std::string& line : lines(done.out)) {
        // Split at the first '=' only, so a value may hold another. A line without one is skipped.
        auto eq = line.find('=');
        if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return fields;
}

// Decoded samples (interleaved stereo, 44.1 kHz, 16 bit) from `seconds` into `file`,
// decoded from the start and trimmed: seeking in Ogg Vorbis is not sample-exact.
std::vector<int16_t> decode_audio(const fs::path& file, const std::string& seconds,
                                  const fs::path& folder) {
    fs::path raw = folder / "decoded.raw";
    // asetpts restarts the clock at zero after the trim, so that the 0.2 s limit is measured from
    // the first sample kept.
    std::string trim = "atrim=start=" + seconds + ",asetpts=PTS-STARTPTS";
    Finished done =
        run_program({"ffmpeg", "-v", "error", "-y", "-i", file.string(), "-map", "0:a:0", "-af",
                     trim, "-t", "0.2", "-f", "s16le", "-ac", "2", "-ar", "44100", raw.string()},
                    folder);
    EXPECT_EQ(done.status, 0) << done.err;
    std::string bytes = read_file(raw);
    // Removed before returning, so that the helper's own file does not turn up in a later listing
    // of the folder.
    fs::remove(raw);
    // Two bytes make a sample and an odd last byte is dropped. The copy takes the little-endian
    // output as it is, so it needs a little-endian host.
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// Normalised correlation of the first `count` samples of both.
double correlation(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t count) {
    // Summed as doubles: one product of two 16 bit samples can reach 2^30, so an int would
    // overflow after two of them.
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < count && i < a.size() && i < b.size(); ++i) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    // Dividing by both energies takes loudness out: a copy at half volume still gives 1. Silence
    // or an empty input gives 0, which fails the tests' lower bound instead of dividing by zero.
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

// The first frame of a video or a picture file, as raw RGB through ffmpeg.
std::string decoded_picture(const fs::path& file, const fs::path& folder) {
    fs::path raw = folder / "picture.rgb";
    // Both videos and PNG stills come out as rgb24, three bytes a pixel without a header, so the
    // two can be compared byte by byte.
    Finished done = run_program({"ffmpeg", "-v", "error", "-y", "-i", file.string(), "-frames:v",
                                 "1", "-f", "rawvideo", "-pix_fmt", "rgb24", raw.string()},
                                folder);
    EXPECT_EQ(done.status, 0) << done.err;
    std::string bytes = read_file(raw);
    fs::remove(raw);
    return bytes;
}

double mean_difference(const std::string& a, const std::string& b) {
    // 255 is the largest mean there can be, so a failed decoding or a picture of another size
    // counts as wholly different and never as a match.
    if (a.size() != b.size() || a.empty()) return 255;
    double sum = 0;
    // char may be signed, and a byte of 200 would then read as -56. Through uint8_t, 200 against
    // 10 gives 190.
    for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(uint8_t(a[i])) - int(uint8_t(b[i])));
    return sum / double(a.size());
}

// Sorted because directory iteration has no set order, which lets the tests compare the whole list
// with the names they expect.
std::vector<std::string> folder_entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every test gets a folder of its own, so an empty listing after a run means that this run left
// nothing.
class Render : public ::testing::Test {
  protected:
    fs::path folder;

    void SetUp() override {
        ASSERT_TRUE(fs::exists(render_program())) << "build afterglow-render first";
        // The music is needed by the sound test, which correlates the video's audio with this
        // file.
        ASSERT_TRUE(fs::exists(music_file())) << "build the assets first";
        std::string pattern = (fs::temp_directory_path() / "afterglow_render_test_XXXXXX").string();
        // mkdtemp writes the real name over the six X's in `pattern`, so the folder is taken from
        // it only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    // Takes the arguments by value because the program's path is put in front of them. The
    // caller's list stays as it was and can be used for another run.
    Finished render(std::vector<std::string> args) {
        args.insert(args.begin(), render_program());
        return run_program(args, folder);
    }
};

// --- video ---------------------------------------------------------------

// 2.05 s is not on a frame at 10 frames/s: the video starts with the frame at
// 2.1 s, and so must the music. --to 4 ends it with the frame at 3.9 s.
TEST_F(Render, ShortVideoHasExactFramesStreamsAndMusicFromItsFirstFrame) {
    fs::path video = folder / "clip.mp4";
    Finished done =
        render({"--video", video.string(), "--fps", "10", "--from", "2.05", "--to", "4"});
    ASSERT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"clip.mp4"})
        << "temporary file left";

    auto picture = probe(video, "v:0", folder);
    EXPECT_EQ(picture["codec_name"], "h264");
    EXPECT_EQ(picture["width"], "640");
    EXPECT_EQ(picture["height"], "480");
    EXPECT_EQ(picture["pix_fmt"], "yuv420p");
    EXPECT_EQ(picture["r_frame_rate"], "10/1");
    // Frames 21 (2.1 s) to 39 (3.9 s) are 19 frames, which last 1.9 s at 10 frames/s.
    EXPECT_EQ(picture["nb_read_frames"], "19");
    EXPECT_NEAR(std::stod(picture["duration"]), 1.9, 0.001);
    auto sound = probe(video, "a:0", folder);
    EXPECT_EQ(sound["codec_name"], "aac");
    auto container = probe(video, "", folder);
    EXPECT_EQ(container["nb_streams"], "2");
    // One AAC packet (23 ms) of slack at the end.
    EXPECT_NEAR(std::stod(container["duration"]), 1.9, 0.03);

    // About 2000 stereo sample pairs from the start of both.
    constexpr size_t SAMPLES = 4000;
    auto muxed = decode_audio(video, "0", folder);
    double at_first_frame = correlation(muxed, decode_audio(music_file(), "2.1", folder), SAMPLES);
    // The two wrong starts stand for music cut at --from itself, 50 ms early, and music cut one
    // frame early, 100 ms.
    double at_from = correlation(muxed, decode_audio(music_file(), "2.05", folder), SAMPLES);
    double a_frame_early = correlation(muxed, decode_audio(music_file(), "2.0", folder), SAMPLES);
    EXPECT_GT(at_first_frame, 0.9);
    // Music can resemble itself a short time later, so the right start must not only correlate
    // well but also beat both wrong ones by a clear margin.
    EXPECT_LT(at_from, at_first_frame - 0.1);
    EXPECT_LT(a_frame_early, at_first_frame - 0.1);
}

// The video's first picture is the still of the same time, not a neighbour.
TEST_F(Render, VideoStartsWithTheFrameAtFrom) {
    fs::path video = folder / "clip.mkv";
    ASSERT_EQ(
        render({"--video", video.string(), "--fps", "10", "--from", "2.05", "--to", "2.3"}).status,
        0);
    // Frames 21 and 22, at 2.1 and 2.2 s. The frame at 2.3 s is left out because the end is
    // exclusive.
    EXPECT_EQ(probe(video, "v:0", folder)["nb_read_frames"], "2");
    fs::path stills = folder / "stills";
    // The stills are frames 20 and 21. A still is named after the time asked for, so t0002.050.png
    // shows the frame at 2.1 s.
    Finished done = render({"--frames", stills.string(), "--fps", "10", "--at", "2,2.05"});
    ASSERT_EQ(done.status, 0) << done.err;
    std::string first = decoded_picture(video, folder);
    double same = mean_difference(first, decoded_picture(stills / "t0002.050.png", folder));
    double before = mean_difference(first, decoded_picture(stills / "t0002.000.png", folder));
    // The video's coding is lossy, so the pictures cannot be equal. A small mean difference alone
    // would also pass for the neighbouring frame in a slow scene, hence the second check that the
    // right still is at least twice as close.
    EXPECT_LT(same, 3.0);
    EXPECT_LT(same * 2, before);
}

// --- stills --------------------------------------------------------------

TEST_F(Render, StillsAreRepeatableAndNamedAfterTheirTime) {
    fs::path first = folder / "first", second = folder / "second", all = folder / "all";
    for (const fs::path& dir : {first, second}) {
        // The times are given out of order on purpose or not, the files are the same: each name
        // depends only on its own time.
        Finished done = render({"--frames", dir.string(), "--fps", "10", "--at", "1.55,0.5"});
        ASSERT_EQ(done.status, 0) << done.err;
    }
    std::vector<std::string> names = {"t0000.500.png", "t0001.550.png"};
    EXPECT_EQ(folder_entries(first), names);
    for (const std::string& name : names) {
        std::string a = read_file(first / name), b = read_file(second / name);
        EXPECT_FALSE(a.empty());
        EXPECT_EQ(a, b) << name << " differs between runs";
    }
    // Guards against a program that writes the same picture for every time, which would pass the
    // comparison above.
    EXPECT_NE(read_file(first / names[0]), read_file(first / names[1]));

    // Every frame of a range, by frame index: 1.55 s falls on frame 16 (1.6 s).
    ASSERT_EQ(
        render({"--frames", all.string(), "--fps", "10", "--from", "1.5", "--to", "1.8"}).status,
        0);
    // From 1.5 s to 1.8 s at 10 frames/s are frames 15 to 17, as the end is exclusive.
    EXPECT_EQ(folder_entries(all),
              (std::vector<std::string>{"frame000015.png", "frame000016.png", "frame000017.png"}));
    EXPECT_EQ(read_file(all / "frame000016.png"), read_file(first / "t0001.550.png"));
}

// A range from after the last frame's start writes that last frame; --at names a
// frame at or after its time, and past the last frame there is none.
TEST_F(Render, FromAfterTheLastFrameBeginsWritesTheLastFrame) {
    fs::path range = folder / "range", still = folder / "still";
    Finished done = render({"--frames", range.string(), "--from", "158.99"});
    ASSERT_EQ(done.status, 0) << done.err;
    // Without --fps the numbering shows 60 frames/s: 158.99 * 60 = 9539.4, and the next frame,
    // 9540, would be at 159 s, where the demo is over. The range falls back to frame 9539, while
    // --at below is refused.
    EXPECT_EQ(folder_entries(range), std::vector<std::string>{"frame009539.png"});
    done = render({"--frames", still.string(), "--at", "158.99"});
    EXPECT_EQ(done.status, 1);
    EXPECT_EQ(lines(done.err).size(), 1u) << done.err;
}

// Stills reached by seeking are the frames a full replay draws.
TEST_F(Render, SeekingWritesTheSameStillsAsDrawingEveryFrame) {
    fs::path seeked = folder / "seeked", replayed = folder / "replayed";
    const std::string times = "3.5,9.5";
    ASSERT_EQ(render({"--frames", seeked.string(), "--fps", "10", "--at", times}).status, 0);
    Finished done =
        render({"--frames", replayed.string(), "--fps", "10", "--at", times, "--no-seek"});
    ASSERT_EQ(done.status, 0) << done.err;
    for (const std::string name : {"t0003.500.png", "t0009.500.png"}) {
        std::string a = read_file(seeked / name);
        // Without this check, two empty reads would pass as equal pictures.
        EXPECT_FALSE(a.empty()) << name;
        EXPECT_EQ(a, read_file(replayed / name)) << name << " differs when seeking";
    }
}

// A stretch written from --from is the whole video's stretch, every frame of
// it, not only the first: at 42 s a frame reads texels that the frame at 40.5
// s does not show.
TEST_F(Render, AStretchFromALateStartIsTheWholeRunsStretch) {
    fs::path seeked = folder / "seeked", replayed = folder / "replayed";
    const std::vector<std::string> stretch = {"--fps", "10", "--from", "40.5", "--to", "42.5"};
    std::vector<std::string> args = {"--frames", seeked.string()};
    args.insert(args.end(), stretch.begin(), stretch.end());
    ASSERT_EQ(render(args).status, 0);
    // Only the output folder changes between the two runs. It must stay the second argument, right
    // after --frames, for this index to hold.
    args[1] = replayed.string();
    args.push_back("--no-seek");
    Finished done = render(args);
    ASSERT_EQ(done.status, 0) << done.err;
    const std::vector<std::string> names = folder_entries(seeked);
    // 40.5 s to 42.5 s at 10 frames/s are frames 405 to 424, 20 in all. The fixed count keeps two
    // equally short runs from passing.
    ASSERT_EQ(names.size(), 20u);
    EXPECT_EQ(names, folder_entries(replayed));
    for (const std::string& name : names)
        EXPECT_EQ(read_file(seeked / name), read_file(replayed / name)) << name << " differs";
}

// --frame-hashes names each picture by the frame of its reading, also after a
// jump while playing: a start time, a jump a second back, then on to the end,
// every picture the one the run without the jump shows at that frame.
TEST_F(Render, FrameHashesFollowAJumpBackToTheEnd) {
    fs::path jumped = folder / "jumped.txt", straight = folder / "straight.txt";
    ASSERT_EQ(render({"--frame-hashes", jumped.string(), "--fps", "10", "--from", "150", "--jump",
                      "152,151"})
                  .status,
              0);
    Finished done = render({"--frame-hashes", straight.string(), "--fps", "10", "--from", "150"});
    ASSERT_EQ(done.status, 0) << done.err;
    // Reads one file into frame and hash pairs, in file order. Lines starting with '#' are
    // skipped, and the others must hold the rate, the frame index and the hash.
    auto pictures = [](const fs::path& file) {
        std::vector<std::pair<int64_t, std::string>> out;
        for (const std::string& line : lines(read_file(file))) {
            if (line[0] == '#') continue;
            std::vector<std::string> fields = words(line);
            EXPECT_EQ(fields.size(), 3u) << line;
            EXPECT_EQ(fields.at(0), "10/1") << line;
            out.emplace_back(std::stoll(fields.at(1)), fields.at(2));
        }
        return out;
    };
    std::map<int64_t, std::string> expected;
    for (const auto& [frame, hash] : pictures(straight)) expected[frame] = hash;
    // 150 s is frame 1500 at 10 frames/s, and the demo's 159 s end after frame 1589. Both ends are
    // asserted so that the jump is compared with a complete run.
    ASSERT_EQ(expected.begin()->first, 1500);
    ASSERT_EQ(expected.rbegin()->first, 1589);
    std::vector<int64_t> frames;
    for (const auto& [frame, hash] : pictures(jumped)) {
        frames.push_back(frame);
        // A frame the straight run never showed gets an empty string from the map here, and so
        // fails the comparison.
        EXPECT_EQ(hash, expected[frame]) << "frame " << frame;
    }
    // Frame 1520, at 152 s, is still shown before the jump to 151 s, which is frame 1510. Frames
    // 1510 to 1520 therefore appear twice, and the list has 21 + 80 = 101 entries. A list is
    // compared, not a map, so that order and repeats count.
    std::vector<int64_t> shown;
    for (int64_t f = 1500; f <= 1520; ++f) shown.push_back(f);
    for (int64_t f = 1510; f <= 1589; ++f) shown.push_back(f);
    EXPECT_EQ(frames, shown);
}

// --- scene log and benchmark ----------------------------------------------

struct LogRow {
    std::string scene;
    int64_t first, last, frames;
    std::string first_s, last_s, end_test_s;
};

// The milliseconds are padded to three digits: 8050 gives "8.050".
std::string seconds_text(int64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld", (long long)(ms / 1000), (long long)(ms % 1000));
    return text;
}

// Whole seconds each scene ends on, and whether its end test reads the clock at
// the top of the frame (scenes 1-8 and 25) or after the frame (all others).
constexpr int END_SECONDS[29] = {1,  3,  6,  8,  8,  11, 12, 15, 18,  21,  24,  29,  32,  35, 39,
                                 42, 50, 57, 63, 71, 78, 86, 93, 100, 101, 115, 123, 129, 159};
bool reads_at_top(int scene) {
    return scene <= 8 || scene == 25;
}

struct LogCase {
    int fps;
    bool bench;  // drawn and timed; a log alone runs with nothing drawn
};

// Built on Render, so the parameterised test has the same temporary folder and the same way to run
// the program.
class SceneLog : public Render, public ::testing::WithParamInterface<LogCase> {};

TEST_P(SceneLog, EachSceneEndsAfterTheFirstFrameReachingItsSecond) {
    const int fps = GetParam().fps;
    std::vector<std::string> args = {"--log", "--fps", std::to_string(fps)};
    if (GetParam().bench) args.push_back("--bench");
    Finished done = render(args);
    ASSERT_EQ(done.status, 0) << done.err;
    EXPECT_TRUE(folder_entries(folder).empty());
    auto out = lines(done.out);
    // One heading and 29 scene rows. Asserted because the loop below indexes out[1] to out[29].
    ASSERT_GE(out.size(), 30u);
    ASSERT_EQ(words(out[0])[0], "scene");

    // Whole milliseconds, rounded down: at 7 frames/s frame 6 reads 857 and frame 7 reads 1000.
    auto reading = [fps](int64_t frame) { return frame * 1000 / fps; };
    int64_t frame = 0;
    std::map<std::string, int64_t> frames_by_scene;
    for (int scene = 1; scene <= 29; ++scene) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        const int64_t first = frame;
        // An end test after the frame already sees the next frame's reading, hence the offset. At
        // 60 frames/s scene 1 tests at the top and ends on frame 60, where the clock reads 1000,
        // so it has 61 frames. Scene 9 tests afterwards and ends on frame 1079, since frame 1080
        // reads 18000. Where the second has already been reached, as for scene 5, the loop below
        // does not run and the scene has one frame.
        const int64_t test_offset = reads_at_top(scene) ? 0 : 1;
        while (reading(frame + test_offset) / 1000 < END_SECONDS[scene - 1]) ++frame;
        auto row = words(out[scene]);
        ASSERT_EQ(row.size(), 7u);
        EXPECT_EQ(row[0], scene == 29 ? "closing" : std::to_string(scene));
        EXPECT_EQ(std::stoll(row[1]), first);
        EXPECT_EQ(std::stoll(row[2]), frame);
        EXPECT_EQ(row[3], seconds_text(reading(first)));
        EXPECT_EQ(row[4], seconds_text(reading(frame)));
        // The time the end test read: the last frame's own for scenes that test at the top,
        // otherwise that of the frame after it.
        EXPECT_EQ(row[5], seconds_text(reading(frame + test_offset)));
        EXPECT_EQ(std::stoll(row[6]), frame - first + 1);
        frames_by_scene[row[0]] = frame - first + 1;
        // The last frame belongs to the scene that ends on it, so the next scene starts one later
        // and no frame is counted twice.
        ++frame;
    }

    if (!GetParam().bench) {
        EXPECT_EQ(out.size(), 30u) << "a log alone prints only the log";
        return;
    }
    // The benchmark table follows: every scene timed, frame 0 (with start-up) kept apart.
    size_t table = 30;
    while (table < out.size() && words(out[table])[0] != "scene") ++table;
    // Heading, 29 scenes, the "all" row at table + 30 and at least one more line. This also stops
    // the test when no second table was found.
    ASSERT_LT(table + 31, out.size());
    for (int row = 1; row <= 29; ++row) {
        auto cells = words(out[table + row]);
        ASSERT_EQ(cells.size(), 4u) << out[table + row];
        // Scene 1 has one timed frame fewer, because it contains frame 0: at 7 frames/s it runs
        // over frames 0 to 7 and the table counts 7.
        int64_t expected = frames_by_scene[cells[0]] - (cells[0] == "1" ? 1 : 0);
        EXPECT_EQ(std::stoll(cells[1]), expected) << cells[0];
        EXPECT_GT(std::stod(cells[2]), 0.0);
        EXPECT_GE(std::stod(cells[3]), std::stod(cells[2]));
    }
    EXPECT_EQ(words(out[table + 30])[0], "all");
    EXPECT_NE(done.out.find("total wall time"), std::string::npos);
}

// Each rate is a whole run of the demo.
INSTANTIATE_TEST_SUITE_P(Rates, SceneLog, ::testing::Values(LogCase{60, false}, LogCase{7, true}),
                         [](const auto& info) {
                             // Gives the names 60_fps_log and 7_fps_bench. Test names may hold
                             // only letters, digits and underscores.
                             return std::to_string(info.param.fps) +
                                    (info.param.bench ? "_fps_bench" : "_fps_log");
                         });

// --- failures ------------------------------------------------------------

TEST_F(Render, BadCommandLinesFailWithOneLineAndWriteNothing) {
    // These are only names. Nothing is created under them here, so any entry found in the folder
    // was made by the program.
    std::string video = (folder / "out.mp4").string(), frames = (folder / "frames").string();
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--video", video, "--fps", "0"},
        {"--video", video, "--fps", "60/0"},
        {"--video", video, "--fps", "sixty"},
        {"--video", video, "--fps", "5000"},
        {"--video", video, "--from", "-1"},
        {"--video", video, "--from", "1.2345"},
        {"--video", video, "--from", "4", "--to", "2"},
        {"--video", video, "--frames", frames},
        {"--video", (folder / "out").string()},
        {"--video"},
        {"--bench", "--video", video},
        {"--at", "3", "--video", video},
        {"--frames", frames, "--at", "3,x"},
        {"--frames", frames, "--at", "5", "--to", "4"},
        {"--video", video, "--colour"},
        {"--video", video, "stray"},
        {"--video", (folder / "missing" / "out.mp4").string()},
        {"--frame-hashes", (folder / "h.txt").string(), "--jump", "3"},
        {"--frame-hashes", (folder / "h.txt").string(), "--jump", "3,x"},
        {"--frames", frames, "--jump", "5,4"},
        {"--frame-hashes", (folder / "h.txt").string(), "--jump", "5,4", "--to", "8"},
        {"--frame-hashes", (folder / "h.txt").string(), "--from", "6", "--jump", "5,4"},
        {"--frame-hashes", (folder / "h.txt").string(), "--video", video},
        {"--flash-report", (folder / "r.txt").string(), "--jump", "5,4"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const std::string& arg : args) shown += arg + " ";
        SCOPED_TRACE(shown);
        Finished done = render(args);
        EXPECT_NE(done.status, 0);
        EXPECT_EQ(lines(done.err).size(), 1u) << done.err;
        // The folder is shared by all the cases, so a file left by one also fails those after it.
        // The first failing trace names the case to look at.
        EXPECT_TRUE(folder_entries(folder).empty());
    }
}

// The list is kept by hand: an option added to the program is not checked until it is added here
// too.
TEST_F(Render, HelpNamesEveryOption) {
    Finished done = render({"--help"});
    EXPECT_EQ(done.status, 0);
    for (const char* option : {"--video", "--frames", "--at", "--log", "--bench", "--flash-report",
                               "--frame-hashes", "--jump", "--fps", "--from", "--to"})
        EXPECT_NE(done.out.find(option), std::string::npos) << option;
}

TEST_F(Render, VersionIsTheProjects) {
    Finished done = render({"--version"});
    EXPECT_EQ(done.status, 0);
    // AFTERGLOW_VERSION must be a string literal, as it is joined to its neighbours when compiled.
    // The whole output is compared, so an extra line would fail.
    EXPECT_EQ(done.out, "afterglow-render " AFTERGLOW_VERSION "\n");
}

TEST_F(Render, FailingFfmpegLeavesNoFile) {
    // The encoder does not exist, so the failure comes from ffmpeg and not from the check of the
    // command line. The message has to mention ffmpeg for the user to know where to look.
    Finished done = render({"--video", (folder / "out.mp4").string(), "--fps", "10", "--to", "0.5",
                            "--video-codec", "no_such_encoder"});
    EXPECT_NE(done.status, 0);
    EXPECT_NE(done.err.find("ffmpeg"), std::string::npos) << done.err;
    EXPECT_TRUE(folder_entries(folder).empty());
}

TEST_F(Render, InterruptRemovesTheUnfinishedVideo) {
    // With no --to the run goes on to the end of the demo, about 1590 frames, which leaves time to
    // interrupt it.
    pid_t child = start_program(
        {render_program(), "--video", (folder / "out.mp4").string(), "--fps", "10"}, folder);
    // Wait until frames are flowing into the temporary file, then press Ctrl-C.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    bool writing = false;
    while (!writing && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // A file of size 0 does not count: the signal should arrive while video data is being
        // written, when there is something to clean up.
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().starts_with(".out.") && entry.file_size() > 0)
                writing = true;
    }
    // Not an ASSERT, which would return at once and leave the child running with nobody waiting
    // for it.
    EXPECT_TRUE(writing);
    kill(child, SIGINT);
    Finished done = wait_program(child, folder);
    // 130 is 128 plus SIGINT's number, 2, the status a shell reports for a program ended by
    // Ctrl-C. A run that had finished normally would show here.
    EXPECT_EQ(done.status, 130) << done.err;
    EXPECT_TRUE(folder_entries(folder).empty());
}

}  // namespace
