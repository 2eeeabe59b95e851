// The generated data/ folder: every file decodes through the demo's own loaders, each
// picture has the size and channels its load flags need, the music has the agreed length
// and level, and the generator writes the same bytes every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "loudness.h"
#include "media/image_file.h"
#include "media/sound_file.h"

namespace fs = std::filesystem;

namespace {

enum class Kind {
    Keyed,      // RGB on pure black, alpha-tested or added after black turns transparent
    Lettering,  // keyed, and the letters themselves must be bright
    Crisp,      // RGBA whose alpha is essentially on/off (alpha-tested while turning)
    Soft,       // RGBA with a soft alpha ramp
    Opaque,     // RGB 640 x 480
};

struct PictureCase {
    const char* stem;
    Kind kind;
    int min_w, min_h, max_w, max_h;
};

void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << c.stem;
}

// Sizes follow where the demo draws each picture: credit labels end left of the
// names at x 400, the logo sits at (100, 40), full pictures fill the screen.
const PictureCase kPictures[] = {
    {"pic01", Kind::Crisp, 200, 200, 320, 320},    {"pic02", Kind::Crisp, 200, 200, 320, 320},
    {"pic03", Kind::Keyed, 32, 32, 96, 96},        {"pic04", Kind::Lettering, 300, 60, 560, 200},
    {"pic05", Kind::Lettering, 300, 30, 560, 120}, {"pic06", Kind::Keyed, 160, 160, 400, 400},
    {"pic07", Kind::Soft, 64, 64, 256, 256},       {"flare", Kind::Keyed, 64, 64, 160, 160},
    {"pic09", Kind::Lettering, 100, 30, 180, 60},  {"pic10", Kind::Keyed, 160, 160, 480, 400},
    {"pic11", Kind::Opaque, 640, 480, 640, 480},   {"pic12", Kind::Keyed, 160, 120, 560, 400},
    {"pic13", Kind::Lettering, 200, 60, 560, 400}, {"pic14", Kind::Lettering, 100, 40, 200, 50},
    {"pic15", Kind::Lettering, 100, 40, 200, 50},  {"pic16", Kind::Lettering, 100, 40, 200, 50},
    {"pic17", Kind::Lettering, 100, 40, 200, 50},  {"code", Kind::Lettering, 60, 40, 220, 50},
    {"addcode", Kind::Lettering, 60, 40, 220, 50}, {"gfx", Kind::Lettering, 60, 40, 220, 50},
    {"music", Kind::Lettering, 60, 40, 220, 50},   {"pic22", Kind::Keyed, 32, 32, 96, 96},
    {"pic23", Kind::Opaque, 640, 480, 640, 480},   {"present", Kind::Opaque, 640, 480, 640, 480},
};

constexpr int kRate = 44100;
constexpr int kSeconds = 160;

const uint8_t* pixel(const ImageData& img, int x, int y) {
    return &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
}

bool is_black(const uint8_t* p) {
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

int brightest(const uint8_t* p) {
    return std::max({p[0], p[1], p[2]});
}

std::vector<float> to_float(const std::vector<int16_t>& s) {
    std::vector<float> out(s.size());
    for (size_t i = 0; i < s.size(); ++i) out[i] = s[i] / 32768.f;
    return out;
}

// RMS in dB of the interleaved stereo samples between two times.
double rms_db(const std::vector<float>& x, double from, double to) {
    size_t a = static_cast<size_t>(from * kRate) * 2, b = static_cast<size_t>(to * kRate) * 2;
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += x[i] * x[i];
    return 10 * std::log10(sum / (b - a) + 1e-20);
}

std::vector<float> tone(double hz, double amplitude, double seconds) {
    std::vector<float> out(static_cast<size_t>(seconds * kRate) * 2);
    for (size_t i = 0; i < out.size() / 2; ++i) {
        float v = static_cast<float>(amplitude * std::sin(2 * M_PI * hz * i / kRate));
        out[2 * i] = out[2 * i + 1] = v;
    }
    return out;
}

std::vector<float> joined(std::vector<float> a, const std::vector<float>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Pictures : public testing::TestWithParam<PictureCase> {};

}  // namespace

TEST_P(Pictures, DecodesWithTheSizeAndChannelsItsFlagsNeed) {
    const PictureCase& c = GetParam();
    ImageData img;
    std::string error;
    ASSERT_TRUE(decode_png(std::string("data/") + c.stem + ".png", img, error)) << error;
    EXPECT_GE(img.width, c.min_w);
    EXPECT_LE(img.width, c.max_w);
    EXPECT_GE(img.height, c.min_h);
    EXPECT_LE(img.height, c.max_h);

    const size_t n = static_cast<size_t>(img.width) * img.height;
    switch (c.kind) {
        case Kind::Keyed:
        case Kind::Lettering: {
            // Black turns transparent only in files without alpha.
            EXPECT_FALSE(img.has_alpha);
            // The background must be exactly black all round, or a frame of the
            // picture would show.
            int stray = 0;
            for (int x = 0; x < img.width; ++x)
                stray += !is_black(pixel(img, x, 0)) + !is_black(pixel(img, x, img.height - 1));
            for (int y = 0; y < img.height; ++y)
                stray += !is_black(pixel(img, 0, y)) + !is_black(pixel(img, img.width - 1, y));
            EXPECT_EQ(stray, 0) << "non-black pixels on the border";
            size_t visible = 0, bright = 0;
            for (size_t i = 0; i < n; ++i) {
                const uint8_t* p = &img.rgba[i * 4];
                visible += !is_black(p);
                bright += brightest(p) >= 160;
            }
            EXPECT_GT(visible, n / 50) << "almost nothing drawn";
            EXPECT_LT(visible, n * 9 / 10) << "background not black";
            // Alpha-tested lettering shows every non-black pixel, so the letters
            // themselves have to carry the picture, not a dim halo.
            if (c.kind == Kind::Lettering) {
                EXPECT_GT(bright, visible / 4);
            }
            break;
        }
        case Kind::Crisp:
        case Kind::Soft: {
            EXPECT_TRUE(img.has_alpha);
            size_t opaque = 0, partial = 0, clear = 0;
            for (size_t i = 0; i < n; ++i) {
                uint8_t a = img.rgba[i * 4 + 3];
                if (a >= 224)
                    ++opaque;
                else if (a <= 31)
                    ++clear;
                else
                    ++partial;
            }
            EXPECT_EQ(pixel(img, 0, 0)[3], 0) << "corners must be transparent";
            EXPECT_EQ(pixel(img, img.width - 1, img.height - 1)[3], 0);
            if (c.kind == Kind::Crisp) {
                // Turned and scaled with an alpha test at one half: the outline comes
                // from the alpha channel, so it must be sharp.
                EXPECT_GT(opaque, n / 5);
                EXPECT_LT(partial, opaque / 10);
            } else {
                EXPECT_GT(partial, (opaque + partial) / 2) << "expected a soft edge";
            }
            break;
        }
        case Kind::Opaque: {
            EXPECT_FALSE(img.has_alpha);
            // A picture, not a flat fill: plenty of distinct colours.
            std::set<uint32_t> colours;
            for (size_t i = 0; i < n; i += 7) {
                const uint8_t* p = &img.rgba[i * 4];
                colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
            }
            EXPECT_GT(colours.size(), 1000u);
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllPictures, Pictures, testing::ValuesIn(kPictures),
                         [](const testing::TestParamInfo<PictureCase>& info) {
                             return std::string(info.param.stem);
                         });

TEST(Music, DecodesToTheTimelinesLengthAtDeliveryLevel) {
    SoundData sound;
    std::string error;
    ASSERT_TRUE(decode_ogg("data/house.ogg", sound, error)) << error;
    EXPECT_EQ(sound.rate, kRate);
    ASSERT_EQ(sound.samples.size(), static_cast<size_t>(kRate) * kSeconds * 2);

    std::vector<float> x = to_float(sound.samples);
    EXPECT_LE(sample_peak_db(x), -1.0);
    EXPECT_NEAR(integrated_loudness(x, kRate), -14.0, 1.0);

    // The arrangement follows the timeline: the breakdown and the one-second break
    // drop well below the full sections, and the outro fades out before the end.
    const double full = rms_db(x, 30, 56);
    EXPECT_LT(rms_db(x, 58, 70), full - 4);
    EXPECT_LT(rms_db(x, 100.1, 100.5), full - 10);
    EXPECT_GT(rms_db(x, 1, 14), full - 20) << "the intro is not silent";
    EXPECT_LT(rms_db(x, 159.5, 160), -60);
}

TEST(Music, KickLandsOnEveryWholeSecond) {
    SoundData sound;
    std::string error;
    ASSERT_TRUE(decode_ogg("data/house.ogg", sound, error)) << error;
    std::vector<float> x = to_float(sound.samples);
    // Low-pass the mono mix to the kick's range, then compare the 50 ms after each
    // second of the first full section with the 50 ms before it.
    std::vector<float> low(x.size() / 2);
    float state = 0;
    const float k = 1 - std::exp(-2 * static_cast<float>(M_PI) * 150 / kRate);
    for (size_t i = 0; i < low.size(); ++i) {
        state += k * (0.5f * (x[2 * i] + x[2 * i + 1]) - state);
        low[i] = state;
    }
    auto energy = [&](double from, double to) {
        double sum = 0;
        for (size_t i = static_cast<size_t>(from * kRate); i < static_cast<size_t>(to * kRate); ++i)
            sum += low[i] * low[i];
        return sum;
    };
    int on_beat = 0;
    for (int s = 30; s < 56; ++s) on_beat += energy(s, s + 0.05) > 4 * energy(s - 0.05, s);
    EXPECT_EQ(on_beat, 26);
}

TEST(Loudness, MeasuresReferenceSignals) {
    struct Case {
        const char* what;
        std::vector<float> signal;
        double lufs;
        double tolerance;
    };
    const std::vector<float> silence(static_cast<size_t>(10 * kRate) * 2, 0.f);
    const Case cases[] = {
        // A 1 kHz sine at -20 dBFS in both channels reads -20 LUFS.
        {"1 kHz at -20 dBFS", tone(997, 0.1, 10), -20.0, 0.1},
        {"1 kHz at -26 dBFS", tone(997, 0.05, 10), -26.0, 0.1},
        // Silence is gated out absolutely, a much quieter passage relatively.
        {"tone then silence", joined(tone(997, 0.1, 10), silence), -20.0, 0.1},
        {"tone then -40 dBFS", joined(tone(997, 0.1, 10), tone(997, 0.01, 10)), -20.0, 0.2},
        // The high shelf of the K-weighting lifts treble by about 3.3 dB over 1 kHz.
        {"10 kHz at -20 dBFS", tone(10000, 0.1, 10), -16.7, 0.5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(integrated_loudness(c.signal, kRate), c.lufs, c.tolerance) << c.what;
    EXPECT_TRUE(std::isinf(integrated_loudness(silence, kRate)));
}

TEST(Generator, TwoRunsWriteIdenticalFiles) {
    char pattern[] = "/tmp/afterglow-assets-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    const fs::path a = root / "a", b = root / "b";
    // Both runs at once, as on a parallel build.
    int status_a = -1, status_b = -1;
    auto run = [](const fs::path& out, int& status) {
        std::string command =
            std::string("'") + AFTERGLOW_ASSETS_EXE + "' '" + out.string() + "' > /dev/null";
        status = std::system(command.c_str());
    };
    std::thread first(run, a, std::ref(status_a));
    run(b, status_b);
    first.join();
    ASSERT_EQ(status_a, 0);
    ASSERT_EQ(status_b, 0);

    std::set<std::string> expected = {"house.ogg"};
    for (const PictureCase& c : kPictures) expected.insert(std::string(c.stem) + ".png");
    std::set<std::string> written;
    for (const auto& entry : fs::directory_iterator(a)) written.insert(entry.path().filename());
    EXPECT_EQ(written, expected);
    for (const std::string& name : expected)
        EXPECT_TRUE(read_file(a / name) == read_file(b / name)) << name << " differs";
    // The build's own data/ came from the same generator.
    for (const std::string& name : expected)
        EXPECT_TRUE(read_file(a / name) == read_file(fs::path("data") / name))
            << "data/" << name << " is stale";
    fs::remove_all(root);
}
