// The demo's command line: where to start and whether to use a window.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "app/exit_codes.h"

struct DemoArguments {
    int32_t start_at_ms = 0;
    bool window = false;
    bool every_refresh = false;
    bool loop = false;
    bool dim_flashes = false;
    bool help = false;
    bool version = false;
    std::string error;  // empty when the command line is usable
};

// `args` excludes the program name.
DemoArguments parse_arguments(std::span<const std::string> args);
const char* demo_usage_text();
// The project's version (CMake's project()), as "1.0.0".
const char* demo_version();
