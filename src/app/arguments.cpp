#include "app/arguments.h"

#include <charconv>

#include "app/timeline.h"

namespace {

int32_t last_second() {
    return end_second(timeline().back().end_b);
}

// Whole seconds or up to three decimals, as milliseconds; -1 if malformed.
int32_t parse_milliseconds(const std::string& text) {
    size_t dot = text.find('.');
    std::string whole = text.substr(0, dot);
    std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    if (whole.empty() || whole.size() > 4 || fraction.size() > 3) return -1;
    if (dot != std::string::npos && fraction.empty()) return -1;
    fraction.resize(3, '0');
    int32_t seconds = 0, ms = 0;
    for (const auto& [part, out] : {std::pair{&whole, &seconds}, std::pair{&fraction, &ms}}) {
        auto [end, error] = std::from_chars(part->data(), part->data() + part->size(), *out);
        if (error != std::errc() || end != part->data() + part->size() || *out < 0) return -1;
        if (part->find_first_not_of("0123456789") != std::string::npos) return -1;
    }
    return seconds * 1000 + ms;
}

}  // namespace

DemoArguments parse_arguments(std::span<const std::string> args) {
    DemoArguments parsed;
    for (size_t i = 0; i < args.size() && parsed.error.empty(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
        } else if (arg == "--version") {
            parsed.version = true;
        } else if (arg == "--window") {
            parsed.window = true;
        } else if (arg == "--loop") {
            parsed.loop = true;
        } else if (arg == "--dim-flashes") {
            parsed.dim_flashes = true;
        } else if (arg == "--every-refresh") {
            parsed.every_refresh = true;
        } else if (arg == "--start") {
            int32_t ms = i + 1 < args.size() ? parse_milliseconds(args[++i]) : -1;
            if (ms < 0 || ms >= last_second() * 1000)
                parsed.error = "--start wants seconds from 0 to below " +
                               std::to_string(last_second()) + ", such as 72 or 72.5";
            else
                parsed.start_at_ms = ms;
        } else {
            parsed.error = "unknown argument '" + arg + "' (see --help)";
        }
    }
    return parsed;
}

const char* demo_usage_text() {
    return R"(Usage: afterglow [--start S] [--window] [--loop] [--dim-flashes] [--every-refresh]
                 [--version]

Plays the demo full screen with its music; Escape ends it.

  --start S   Start S seconds into the demo (up to 3 decimals): everything
              before is run through without drawing, so S looks and sounds
              exactly as it does when played from the start.
  --window    A 640 x 480 window (resizable) instead of full screen.
  --loop      Play it again from the start each time it ends, until Escape.
  --dim-flashes
              Dim the flashing lights: where the flash warning's stretches
              flash, each picture is the mean of the last 100 ms, faded in and
              out over a second, measured below the flash thresholds. The key
              D turns it on and off while playing.
  --every-refresh
              A frame on every refresh of the display, however fast. By
              default a display faster than 85 Hz shows 60 frames a second,
              the speed the motion was made for. Above 85 Hz this also shows
              the flashes faster than the flash warning measured them.
  --version   The version.
  -h, --help  This text.

Keys while it plays (a bar along the bottom shows where it is; it appears
for two seconds after a key or a mouse movement, and stays while paused):
  Space             pause / resume
  Left, Right       5 seconds back / forward
  Page Up, Page Down  the start of the previous / next scene
  Home              the start
  0 to 9            that tenth of the demo (5 is the middle)
  comma, period     one frame back / forward while paused
  F                 full screen / window
  L                 looping on / off
  D                 dimmed flashing lights on / off
  Escape            end
A click on the bar jumps there. Every jump shows exactly the frame a run from
the start shows at that time, and the music goes on from there.
)";
}

const char* demo_version() {
    return AFTERGLOW_VERSION;
}
