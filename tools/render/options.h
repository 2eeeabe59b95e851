// Command line of afterglow-render: what to render, at which rate, over which range.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/seconds_text.h"
#include "runtime/frame_grid.h"

// One picture asked for with --at: the first frame whose clock reading is at or
// after `ms`, written under `file_name`.
struct StillRequest {
    int64_t ms;
    std::string file_name;
};

struct RenderOptions {
    std::string video_path;  // made absolute by the parser
    std::string frames_dir;  // made absolute by the parser
    std::vector<StillRequest> stills;
    std::string flash_report;  // made absolute by the parser
    std::string frame_hashes;  // made absolute by the parser
    FrameRate fps;
    bool fps_given = false;
    int scale = 1;  // each demo pixel becomes scale x scale in the video or stills
    int64_t from_ms = 0;
    std::optional<int64_t> to_ms;
    // --jump: once the frame at `at_ms` is shown, a jump while playing to `to_ms`.
    struct Jump {
        int64_t at_ms, to_ms;
    };
    std::optional<Jump> jump;
    bool log = false;
    bool bench = false;
    bool no_seek = false;  // draw every frame from the start
    bool dim_flashes = false;  // the pictures as the viewer's --dim-flashes presents them
    bool help = false;
    std::string video_codec = "libx264";
    std::string audio_codec = "aac";
};

struct ParsedOptions {
    RenderOptions options;
    std::string error;  // empty when the command line is usable
};

// `args` excludes the program name.
ParsedOptions parse_options(std::span<const std::string> args);
const char* usage_text();

// "1" to "8"; nullopt otherwise.
std::optional<int> parse_scale(const std::string& text);
// "60", "30", "60000/1001"; nullopt if malformed or out of range.
std::optional<FrameRate> parse_frame_rate(const std::string& text);
// t0012.500.png: the requested time, four digits of seconds and three of milliseconds.
std::string still_file_name(int64_t ms);
