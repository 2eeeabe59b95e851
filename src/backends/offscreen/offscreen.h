// Controls of the offscreen back end: a virtual clock that advances one frame
// per flip (or a scripted real one), scripted key presses and commands, the
// finished frames handed to a callback, and a log of what would have sounded.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/backend.h"

struct ScriptedKey {
    int64_t frame;  // counted as pressed once this many flips have happened
    int key;
};

// A viewer's command, taken once this many pictures have been presented, the
// paused picture presented again counting too.
struct ScriptedCommand {
    int64_t presented;
    TransportCommand command;
};

using FrameSink = std::function<void(int64_t frame, const uint8_t* rgb, int width, int height)>;

// What the sound output was asked, with where each of its channels stood then.
enum class OffscreenSoundKind { play, stop, pause, resume };
struct OffscreenSound {
    OffscreenSoundKind kind;
    int64_t presented;  // pictures presented before it
    uint32_t clock_ms;  // the back end's clock then
    // A play: the channel's first sample frame. A pause or resume: the sample
    // frame each channel had reached (channels advance with the clock unless
    // paused). A stop: the channels dropped, where they had got to.
    std::vector<int64_t> positions;
};

struct OffscreenConfig {
    int64_t fps_num = 60, fps_den = 1;
    uint32_t clock_origin_ms = 0;  // the clock's reading in frame 0; lets tests cross a wrap
    // A clock of its own instead of one that follows frames, as a real display
    // has: its reading after `presented` pictures (the paused picture's repeats
    // included). Frames the program runs unseen do not move it.
    std::function<uint32_t(int64_t presented)> real_clock;
    std::function<void(const OffscreenSound&)> on_sound;  // as each is logged
    std::function<void(const TransportCommand&)> on_command;  // as each is taken
    // A sound that plays again late, as a browser's: what it says, after
    // `presented` pictures, while the clock stands still (backend.h's
    // backend_sound_played_ms). None: 0, playing again at once.
    std::function<int32_t(int64_t presented)> sound_played;
    std::vector<ScriptedKey> keys;
    std::vector<ScriptedCommand> commands;
    FrameSink on_frame;  // rows top-down, 3 bytes per pixel; empty means no read-back
};

// Takes effect at the next set_graphics: the frame index starts again at 0.
void offscreen_configure(const OffscreenConfig& config);
int64_t offscreen_frame_index();
// Replaces the scripted presses of the running session (presses already taken stay taken).
void offscreen_reschedule_keys(const std::vector<ScriptedKey>& keys);
// The clock reading of frame i: floor(i * 1000 * den / num) ms after the origin.
int64_t offscreen_frame_ms(int64_t frame, int64_t fps_num, int64_t fps_den);
// The last sound started (nothing plays offscreen): its rate and first sample
// frame; rate 0 when none has been.
struct OffscreenPlay {
    int rate = 0;
    int64_t start_frame = 0;
};
OffscreenPlay offscreen_last_play();
// Every sound request since the display opened.
const std::vector<OffscreenSound>& offscreen_sound_log();
// The virtual screen as drawn so far in this frame: rows top-down, RGB.
std::vector<uint8_t> offscreen_read_screen();
// What the transport bar was last told to show (the cuts copied), and how
// often the paused picture was presented again.
struct OffscreenTransport {
    TransportView view;
    std::vector<int32_t> cuts_ms;
    int64_t presented_again = 0;
};
OffscreenTransport offscreen_transport();
