/*
 * Turns the words after the program name into a DemoArguments, and holds the usage and version
 * texts that go with it. Parsing only records what was asked, and the caller acts on it. The first
 * bad word ends the parse with a message in error, while fields set by earlier words keep their
 * values, so a caller must check error before it reads the rest.
 */
#include "app/arguments.h"

#include "app/seconds_text.h"
#include "app/timeline_length.h"

DemoArguments parse_arguments(std::span<const std::string> args) {
    DemoArguments parsed;
    // The error test in the condition keeps the first message from being overwritten by a later
    // one.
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
            // The bounds test comes before the increment, so a --start at the very end gives
            // nullopt and reads nothing past the span. The increment uses up the value, which the
            // loop then never takes for an option: in "--start 72 --loop", i goes from 0 to 1 here
            // and the loop goes on at 2.
            std::optional<int64_t> ms =
                i + 1 < args.size() ? parse_seconds(args[++i]) : std::nullopt;
            // A missing value, an unreadable one and one at or past the end share one message.
            // Given twice, the last --start wins.
            if (!ms || *ms >= timeline_length_ms())
                parsed.error = "--start wants seconds from 0 to below " +
                               std::to_string(timeline_length_ms() / 1000) + ", such as 72 or 72.5";
            else
                parsed.start_at_ms = static_cast<int32_t>(*ms);
        } else {
            // Matches are exact, so "--start=72" ends up here too.
            parsed.error = "unknown argument '" + arg + "' (see --help)";
        }
    }
    return parsed;
}

const char* demo_usage_text() {
    // A raw string, printed as laid out here, with its own final newline because fputs adds none.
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
