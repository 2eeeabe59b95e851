// Inputs kept from fuzzing (tests/fuzz/cases/<target>/, one file each) and
// hand-made hostile files, replayed through the fuzz targets' own code: each
// must be decided in good time, without a crash (the sanitizer build also
// catches what a plain build would survive).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fuzz_entries.h"
#include "media/file_bytes.h"

namespace {

void replay_all(const std::string& target, const std::function<bool(const uint8_t*, size_t)>& run) {
    const std::filesystem::path dir = std::filesystem::path(FUZZ_CASES_DIR) / target;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(read_file_bytes(entry.path().string(), bytes, error)) << error;
        const auto start = std::chrono::steady_clock::now();
        run(bytes.data(), bytes.size());
        const auto seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
        EXPECT_LT(seconds.count(), 10.0) << entry.path().filename() << " took that long";
        ++count;
    }
    EXPECT_GT(count, 0) << "no cases in " << dir;
}

}  // namespace

TEST(FuzzCases, Pictures) {
    replay_all("picture", fuzz_picture);
}

TEST(FuzzCases, Music) {
    replay_all("music", fuzz_music);
}
