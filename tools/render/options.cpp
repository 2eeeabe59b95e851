#include "options.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

namespace {

// The demo lasts 159 s; anything far beyond is a typo, and the bound keeps
// frame * 1000 * den inside 64 bits.
constexpr int64_t MAX_SECONDS = 100000;
constexpr int64_t MAX_RATE_TERM = 1000000;
constexpr int64_t MAX_FPS = 1000;  // the clock has 1 ms steps
// x8 is 5120 x 3840, beyond what most hardware decoders play; more only costs time.
constexpr int MAX_SCALE = 8;

std::optional<int64_t> parse_count(std::string_view text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return value;
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

std::string absolute_path(const std::string& path) {
    // The demo changes the current directory at start-up; fix paths first.
    return std::filesystem::absolute(path).lexically_normal().string();
}

struct Parser {
    RenderOptions& options;
    std::string error;
    bool scale_given = false;

    bool fail(std::string message) {
        if (error.empty()) error = std::move(message);
        return false;
    }

    bool seconds(const std::string& name, const std::string& text, int64_t& out) {
        auto ms = parse_seconds(text);
        if (!ms) return fail(name + " wants seconds such as 12 or 12.5, not '" + text + "'");
        out = *ms;
        return true;
    }

    bool stills(const std::string& text) {
        std::vector<int64_t> times;
        for (const std::string& part : split(text, ',')) {
            int64_t ms = 0;
            if (!seconds("--at", part, ms)) return false;
            times.push_back(ms);
        }
        std::sort(times.begin(), times.end());
        times.erase(std::unique(times.begin(), times.end()), times.end());
        for (int64_t ms : times) options.stills.push_back({ms, still_file_name(ms)});
        return true;
    }

    bool jump(const std::string& text) {
        std::vector<std::string> parts = split(text, ',');
        RenderOptions::Jump jump{};
        if (parts.size() != 2 || !parse_seconds(parts[0]) || !parse_seconds(parts[1]))
            return fail("--jump wants two times, where and to where: such as 97,96.5");
        jump.at_ms = *parse_seconds(parts[0]);
        jump.to_ms = *parse_seconds(parts[1]);
        options.jump = jump;
        return true;
    }

    bool apply(const std::string& name, const std::string& value) {
        if (name == "--video") return options.video_path = absolute_path(value), true;
        if (name == "--frames") return options.frames_dir = absolute_path(value), true;
        if (name == "--flash-report") return options.flash_report = absolute_path(value), true;
        if (name == "--frame-hashes") return options.frame_hashes = absolute_path(value), true;
        if (name == "--jump") return jump(value);
        if (name == "--at") return stills(value);
        if (name == "--from") return seconds(name, value, options.from_ms);
        if (name == "--to") {
            int64_t ms = 0;
            if (!seconds(name, value, ms)) return false;
            options.to_ms = ms;
            return true;
        }
        if (name == "--fps") {
            auto rate = parse_frame_rate(value);
            if (!rate) return fail("--fps wants a rate such as 60, 30 or 60000/1001 (1 to 1000)");
            options.fps = *rate;
            options.fps_given = true;
            return true;
        }
        if (name == "--scale") {
            auto scale = parse_scale(value);
            if (!scale)
                return fail("--scale wants a whole factor from 1 to 8, not '" + value + "'");
            options.scale = *scale;
            scale_given = true;
            return true;
        }
        if (name == "--video-codec") return options.video_codec = value, true;
        if (name == "--audio-codec") return options.audio_codec = value, true;
        return fail("unknown option '" + name + "'");
    }

    bool flag(const std::string& name) {
        if (name == "--log") return options.log = true;
        if (name == "--bench") return options.bench = true;
        if (name == "--no-seek") return options.no_seek = true;
        if (name == "--dim-flashes") return options.dim_flashes = true;
        if (name == "--help" || name == "-h") return options.help = true;
        return false;
    }

    bool flash_combination(bool pictures) {
        if (pictures || options.bench || options.log || scale_given || !options.stills.empty() ||
            options.jump)
            return fail(
                "--flash-report takes only --fps, --from, --to, --no-seek, --dim-flashes and "
                "--frame-hashes");
        if (options.to_ms && *options.to_ms <= options.from_ms)
            return fail("--to must be later than --from");
        if (std::filesystem::path(options.flash_report).extension() == ".png")
            return fail("the report's name cannot end in .png: its plot takes that name");
        return true;
    }

    bool check_combination() {
        bool video = !options.video_path.empty(), frames = !options.frames_dir.empty();
        bool hashes = !options.frame_hashes.empty();
        if (video && frames) return fail("give either --video or --frames, not both");
        if (!options.flash_report.empty()) return flash_combination(video || frames);
        if (hashes && (video || frames || options.bench))
            return fail("--frame-hashes is an output of its own: leave out --video, --frames and --bench");
        if (options.jump && !hashes)
            return fail("--jump needs --frame-hashes: the frames after a jump are not the grid's in order");
        if (options.jump && (options.to_ms || options.jump->at_ms < options.from_ms))
            return fail("--jump runs on to the end, from a time after --from: leave out --to");
        if (options.bench && (video || frames))
            return fail("--bench renders without writing; leave out --video and --frames");
        if (!options.stills.empty() && !frames) return fail("--at needs --frames DIR");
        if (scale_given && !video && !frames) return fail("--scale needs --video or --frames");
        if (!video && !frames && !hashes && !options.log && !options.bench)
            return fail(
                "nothing to do: give --video, --frames, --frame-hashes, --log, --bench or "
                "--flash-report");
        if (options.to_ms && *options.to_ms <= options.from_ms)
            return fail("--to must be later than --from");
        for (const StillRequest& still : options.stills) {
            if (still.ms < options.from_ms || (options.to_ms && still.ms >= *options.to_ms))
                return fail("--at time " + still.file_name.substr(1, 8) +
                            " lies outside --from/--to");
        }
        if (video && std::filesystem::path(options.video_path).extension().empty())
            return fail(
                "the video's file name needs an extension (.mp4, .mkv, ...) to choose "
                "the container");
        return true;
    }
};

}  // namespace

std::optional<int64_t> parse_seconds(const std::string& text) {
    auto dot = text.find('.');
    std::string whole = text.substr(0, dot);
    std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    if (dot != std::string::npos && (fraction.empty() || fraction.size() > 3)) return std::nullopt;
    auto seconds = parse_count(whole);
    if (!seconds || *seconds > MAX_SECONDS) return std::nullopt;
    int64_t ms = 0;
    if (!fraction.empty()) {
        auto digits = parse_count(fraction);
        if (!digits) return std::nullopt;
        ms = *digits;
        for (size_t i = fraction.size(); i < 3; ++i) ms *= 10;
    }
    return *seconds * 1000 + ms;
}

std::optional<int> parse_scale(const std::string& text) {
    auto scale = parse_count(text);
    if (!scale || *scale < 1 || *scale > MAX_SCALE) return std::nullopt;
    return static_cast<int>(*scale);
}

std::optional<FrameRate> parse_frame_rate(const std::string& text) {
    auto parts = split(text, '/');
    if (parts.size() > 2) return std::nullopt;
    auto num = parse_count(parts[0]);
    auto den = parts.size() == 2 ? parse_count(parts[1]) : std::optional<int64_t>(1);
    if (!num || !den || *num < 1 || *den < 1) return std::nullopt;
    if (*num > MAX_RATE_TERM || *den > MAX_RATE_TERM) return std::nullopt;
    if (*num < *den || *num > MAX_FPS * *den) return std::nullopt;
    return FrameRate{*num, *den};
}

std::string still_file_name(int64_t ms) {
    char name[32];
    std::snprintf(name, sizeof name, "t%04lld.%03lld.png", static_cast<long long>(ms / 1000),
                  static_cast<long long>(ms % 1000));
    return name;
}

ParsedOptions parse_options(std::span<const std::string> args) {
    ParsedOptions parsed;
    Parser parser{parsed.options, {}};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (parser.flag(arg)) continue;
        if (arg.rfind("--", 0) != 0) {
            parser.fail("unexpected argument '" + arg + "'");
            break;
        }
        // Both "--fps 30" and "--fps=30".
        std::string name = arg, value;
        if (auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            parser.fail(arg + " needs a value");
            break;
        }
        if (value.empty()) {
            parser.fail(name + " needs a value");
            break;
        }
        if (!parser.apply(name, value)) break;
    }
    if (parser.error.empty() && !parsed.options.help) parser.check_combination();
    parsed.error = parser.error;
    return parsed;
}

const char* usage_text() {
    return R"(Usage: afterglow-render OUTPUT [--fps R] [--scale N] [--from S] [--to S] [--log]
       afterglow-render --bench [--fps R] [--from S] [--to S] [--log]
       afterglow-render --flash-report FILE [--fps R] [--from S] [--to S] [--frame-hashes FILE]
       afterglow-render --frame-hashes FILE [--fps R] [--from S] [--jump S,T]
       (any of them with --no-seek and --dim-flashes)
       afterglow-render --bench-jumps | --bench-loop N R

Renders the demo offscreen (no window, audio device or X server) on a virtual
clock: frame i reads floor(i * 1000 * den / num) ms at the frame rate num/den,
so every frame is exactly where the music is, however long it takes to draw.

Output (one of):
  --video FILE       Encode with ffmpeg, the music (data/house.ogg) muxed in sync
                     from the first written frame. By default H.264 High, 4:2:0,
                     CRF 16, a closed group of pictures every half second, two
                     B-frames; AAC-LC, 48 kHz stereo, 320 kb/s. The picture is
                     BT.709 at limited range and tagged so, whatever the
                     encoder. The container follows FILE's extension (.mp4,
                     .mkv...); MP4 and MOV put their index first.
  --frames DIR       Write every frame as DIR/frame000123.png, numbered by the
                     frame index at the chosen rate (frame 123 at 60 fps is the
                     one at 2.050 s). DIR is created if missing.
  --at T1,T2,...     With --frames: only the first frame at or after each time
                     (seconds, up to 3 decimals), named after the requested time
                     as tSSSS.mmm.png, e.g. --at 12.5 writes t0012.500.png. The
                     run stops after the last of them.
  --log              Print one line per scene: scene (29 = "closing"), first and
                     last frame, their clock readings, the reading the scene's
                     end test used, and frames run. Combines with the others;
                     alone it fast-forwards the whole timeline (nothing drawn).
  --bench            Render without read-back or writing and print per-scene
                     milliseconds per frame (median, max) and the wall time.
  --frame-hashes FILE
                     Write a line per picture shown: the rate, its frame and a
                     64-bit hash of its pixels ("dimmed" after one the dimming
                     composed), for comparing runs picture for picture. With
                     --flash-report too, every frame of each rate from --from
                     to the end of the timeline, past --to (which bounds the
                     report only).
  --jump S,T         With --frame-hashes: once the frame at S seconds is shown,
                     jump to T seconds while playing, as the viewer's keys do,
                     and play on to the end.

Flashes (alone, or with --fps, --from, --to, --no-seek, --dim-flashes,
--frame-hashes):
  --flash-report FILE
                     Read back every frame and measure its flashes against the
                     WCAG 2.3.1 general and red flash thresholds; without --fps
                     at 60 and at 85 frames/s. FILE gets the failing intervals
                     and a summary, FILE with .png for its extension a plot of
                     flashes per second. Exit status 0 whether or not it passes.

Benchmarks of the viewer's controls (alone on the command line):
  --bench-jumps      A minute in, 30 random jumps within that minute, then jumps
                     far forward: milliseconds from the command to the frame
                     shown (median, p90, max), split into surveying, planning,
                     frames run unseen and frames drawn; peak memory.
  --bench-loop N R   N passes of a looping run at R frames a second, printing
                     the resident memory after each.

Options:
  --fps R            Frame rate: 60 (default), 30, or a ratio such as 60000/1001.
  --scale N          Every pixel becomes an N x N block (nearest neighbour), for
                     --video and --frames: 1 to 8, default 1 (640 x 480); 4 gives
                     2560 x 1920, what video sites keep sharp.
  --from S           Write from the first frame at or after S seconds. Earlier
                     frames are fast-forwarded: every scene, random draw and
                     drawing setting runs as drawn, without the drawing itself;
                     the last few are drawn so the feedback effects hold what
                     they would. Stills (--at) are reached the same way.
  --no-seek          Draw every frame from the start instead (for comparison).
  --dim-flashes      The pictures as the demo's --dim-flashes presents them: over
                     the stretches the committed flash report finds failing, each
                     the mean of the last 100 ms, faded in and out over a second.
                     With --flash-report, the dimmed pictures are the ones measured.
  --to S             Stop after the last frame before S seconds.
  --video-codec C    ffmpeg video encoder (default libx264); libx265 and
                     libvpx-vp9 get quality settings of their own, any other
                     ffmpeg's defaults.
  --audio-codec C    ffmpeg audio encoder (default aac); libopus and libvorbis
                     get settings of their own, any other ffmpeg's defaults.
  --version          The version.
  -h, --help         This text.

Output files are written under a hidden temporary name in the same folder and
renamed when complete, so an existing file is replaced only by a whole one.
Progress goes to standard error when it is a terminal. Ctrl-C stops cleanly and
removes the unfinished file.

Exit status: 0 done; 1 output, ffmpeg or start-up failure, or an --at time the
demo never reached; 2 bad arguments; 130 interrupted.

Examples:
  afterglow-render --video demo.mp4
  afterglow-render --video upload.mp4 --scale 4
  afterglow-render --video clip.mkv --fps 30 --from 42 --to 57
  afterglow-render --frames stills --at 5,16.5,45,72,130
  afterglow-render --bench --fps 30
  afterglow-render --flash-report flashes.txt
)";
}
