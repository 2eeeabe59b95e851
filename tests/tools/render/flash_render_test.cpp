// afterglow-render --flash-report as a user runs it: a short stretch of the
// demo measured and written, its refusals, and what it leaves when it cannot
// write or is interrupted.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "program_run.h"

namespace fs = std::filesystem;
using namespace program_run;

namespace {

// Each test runs the built program in a subprocess and judges it from outside, by its exit status,
// its printed output and a listing of its folder. The fixture makes a new temporary folder before
// each test and removes it afterwards, so whatever the listing shows came from that test's run.
// The listing is compared whole, which catches leftover unfinished files as well as missing
// results. The interrupt test starts the program without waiting for it, so that it can send a
// signal in the middle of the run.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

// Sorted because directory iteration has no set order. Names with a leading dot are listed too, so
// an unfinished file cannot go unnoticed.
std::vector<std::string> folder_entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class FlashRender : public ::testing::Test {
  protected:
    fs::path folder;

    void SetUp() override {
        ASSERT_TRUE(fs::exists(render_program())) << "build afterglow-render first";
        std::string pattern = (fs::temp_directory_path() / "afterglow_flash_test_XXXXXX").string();
        // mkdtemp replaces the six X's in the string itself, so `pattern` holds the real folder
        // name only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    Finished render(std::vector<std::string> args) {
        args.insert(args.begin(), render_program());
        return run_program(args, folder);
    }
};

// Seconds of the demo where the whole-demo report has it flash too often at 60
// frames/s: frames 60 * FROM to 60 * TO - 1.
constexpr int FROM = 84, TO = 88;

// The last frame lies one before 60 * TO, and its time is cut to whole milliseconds: frame 5279
// gives 5279000 / 60 = 87983, so the line ends in "87.983 s".
std::string range_line() {
    char line[96];
    int64_t last = 60 * TO - 1, last_ms = last * 1000 / 60;
    std::snprintf(line, sizeof line, "60 frames/s: frames %d to %lld, %d.000 s to %lld.%03lld s",
                  60 * FROM, (long long)last, FROM, (long long)(last_ms / 1000),
                  (long long)(last_ms % 1000));
    return line;
}

TEST_F(FlashRender, AShortStretchIsMeasuredAndWrittenWithItsPlot) {
    Finished done = render({"--flash-report", (folder / "flashes.txt").string(), "--fps", "60",
                            "--from", std::to_string(FROM), "--to", std::to_string(TO)});
    ASSERT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(folder_entries(folder), (std::vector<std::string>{"flashes.png", "flashes.txt"}));
    EXPECT_NE(done.out.find("plot: " + (folder / "flashes.png").string()), std::string::npos)
        << done.out;

    std::vector<std::string> report = lines(read_file(folder / "flashes.txt"));
    // Gives the first line with this start, or an empty string when there is none, which no entry
    // of `report` can equal because lines() drops empty ones.
    auto line_starting = [&](const std::string& start) {
        auto found = std::find_if(report.begin(), report.end(),
                                  [&](const std::string& l) { return l.starts_with(start); });
        return found == report.end() ? std::string() : *found;
    };
    EXPECT_EQ(line_starting("60 frames/s"), range_line());
    EXPECT_NE(line_starting("  failing: "), "");
    // With the check before it, this demands a failing line that counts something other than 0
    // intervals.
    EXPECT_EQ(line_starting("  failing: 0 intervals"), "") << "the stretch flashes";
    EXPECT_EQ(report.back(), line_starting("Warning: afterglow contains flashing lights"));
    std::string png = read_file(folder / "flashes.png");
    // The size is asserted first because substr throws when its start lies past the end. The
    // signature's first byte is not a letter, hence the start at 1.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST_F(FlashRender, BadCommandLinesFailWithOneLineAndWriteNothing) {
    std::string report = (folder / "r.txt").string();
    const std::vector<std::vector<std::string>> cases = {
        {"--flash-report"},
        {"--flash-report", (folder / "r.png").string()},
        {"--flash-report", report, "--video", (folder / "v.mp4").string()},
        {"--flash-report", report, "--frames", folder.string()},
        {"--flash-report", report, "--bench"},
        {"--flash-report", report, "--scale", "2"},
        {"--flash-report", report, "--fps", "0"},
        {"--flash-report", report, "--from", "5", "--to", "4"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const std::string& arg : args) shown += arg + " ";
        SCOPED_TRACE(shown);
        Finished done = render(args);
        EXPECT_EQ(done.status, 2);
        EXPECT_EQ(lines(done.err).size(), 1u) << done.err;
        EXPECT_TRUE(folder_entries(folder).empty());
    }
}

// The folder "missing" is never created, so the report cannot be opened. The status is 1 here,
// against 2 for a bad command line.
TEST_F(FlashRender, AnUnwritableReportFailsAtOnceNamingIt) {
    fs::path report = folder / "missing" / "r.txt";
    Finished done = render({"--flash-report", report.string()});
    EXPECT_EQ(done.status, 1);
    ASSERT_EQ(lines(done.err).size(), 1u) << done.err;
    EXPECT_NE(done.err.find(report.string()), std::string::npos) << done.err;
    EXPECT_TRUE(folder_entries(folder).empty());
}

TEST_F(FlashRender, InterruptLeavesNothing) {
    pid_t child = start_program(
        {render_program(), "--flash-report", (folder / "r.txt").string(), "--fps", "10"}, folder);
    // The unfinished files appear before the run starts; let it run a little.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto unfinished = [&] {
        auto names = folder_entries(folder);
        return std::count_if(names.begin(), names.end(),
                             [](const std::string& n) { return n.starts_with(".r.partial"); });
    };
    while (unfinished() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // EXPECT and not ASSERT: a fatal failure would return here and leave the child running, with
    // neither the signal nor the wait.
    EXPECT_EQ(unfinished(), 2);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    kill(child, SIGINT);
    // The folder is listed only after this wait, when the program has had its chance to clean up.
    // Status 130 is 128 plus SIGINT's number, 2.
    Finished done = wait_program(child, folder);
    EXPECT_EQ(done.status, 130) << done.err;
    EXPECT_TRUE(folder_entries(folder).empty());
}

}  // namespace
