// Times typed on a command line: "72", "72.5", "72.125".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Whole seconds with at most three decimals, as milliseconds; nullopt if
// malformed or past MAX_TYPED_SECONDS.
std::optional<int64_t> parse_seconds(std::string_view text);

// Far beyond the demo's length, so anything past it is a typo; the bound keeps
// frame * 1000 * den inside 64 bits for any frame rate the renderer takes.
constexpr int64_t MAX_TYPED_SECONDS = 100000;
