/*
 * Turns the argument list into one RenderOptions, or into one error text. parse_options walks the
 * arguments from left to right, offers each to flag() first, and otherwise takes it as a name with
 * a value for apply(). Both write straight into the options that the Parser refers to, and the
 * first failure ends the walk. Rules between options wait for check_combination at the end, so the
 * order on the command line does not matter to them.
 */
#include "options.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

namespace {

constexpr int64_t MAX_RATE_TERM = 1000000;
constexpr int64_t MAX_FPS = 1000;  // the clock has 1 ms steps
// x8 is 5120 x 3840, beyond what most hardware decoders play; more only costs time.
constexpr int MAX_SCALE = 8;

// Nine digits at most, so the value stays below 1,000,000,000. Empty text, a sign, a space or a
// trailing letter gives nullopt.
std::optional<int64_t> parse_count(std::string_view text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // from_chars reads a leading minus into a signed type, so "-0" would come through as 0 without
    // this check.
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return value;
}

// Keeps empty parts: "97," gives "97" and "", and empty text gives one empty part. The result
// therefore has at least one element, which parse_frame_rate relies on for parts[0].
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        // For the last part end is npos, and the huge count is cut by substr to what is left.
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
    // A scale of 1 is also the default, so only this tells an explicit --scale 1 from none;
    // check_combination needs the difference.
    bool scale_given = false;

    // Returns false so that callers can end with return fail(...). A later message does not
    // replace the first.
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

    // Times are collected locally, so one bad part leaves options.stills as it was. "5,2,5" adds
    // stills at 2000 and 5000 ms; a second --at adds to the list.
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
        // "97,96.5" gives at_ms 97000 and to_ms 96500; the two are not compared, so a jump may go
        // back.
        jump.at_ms = *parse_seconds(parts[0]);
        jump.to_ms = *parse_seconds(parts[1]);
        options.jump = jump;
        return true;
    }

    // In the one-line cases the comma operator stores the value and then yields true. An option
    // given twice keeps its later value, except --at, which adds up. Codec names are stored as
    // given.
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

    // Each assignment yields true, which is also the return value. Only the bare name matches:
    // "--log=1" goes on to apply(), which reports --log as unknown.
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
        // Equal times are refused too: --to is exclusive, so the range would be empty.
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
            // The range includes --from and excludes --to: with --from 10 --to 20 a still at 10
            // passes and one at 20 is refused.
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

std::optional<int> parse_scale(const std::string& text) {
    auto scale = parse_count(text);
    if (!scale || *scale < 1 || *scale > MAX_SCALE) return std::nullopt;
    return static_cast<int>(*scale);
}

// 60000/1001 passes: 60000 is at least 1001 and at most 1000 * 1001 = 1001000. "1/2" falls below
// one frame a second, "60/" has an empty denominator and "1/1/1" has too many parts; these give
// nullopt.
std::optional<FrameRate> parse_frame_rate(const std::string& text) {
    auto parts = split(text, '/');
    if (parts.size() > 2) return std::nullopt;
    auto num = parse_count(parts[0]);
    auto den = parts.size() == 2 ? parse_count(parts[1]) : std::optional<int64_t>(1);
    if (!num || !den || *num < 1 || *den < 1) return std::nullopt;
    if (*num > MAX_RATE_TERM || *den > MAX_RATE_TERM) return std::nullopt;
    // The bounds are compared by multiplying, so no division rounds a rate such as 2001/2 = 1000.5
    // down into range.
    if (*num < *den || *num > MAX_FPS * *den) return std::nullopt;
    return FrameRate{*num, *den};
}

// 62040 ms becomes t0062.040.png. The padding makes names sort by time up to 9999 s, and
// check_combination cuts the eight characters after the t out of it for its message.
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
        // Only the first '=' splits, so a value may contain more of them.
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
    // --help on its own would fail as nothing to do, so the combination is not judged then.
    if (parser.error.empty() && !parsed.options.help) parser.check_combination();
    parsed.error = parser.error;
    return parsed;
}
