// A run of the demo driven by a viewer's scripted commands on the offscreen
// back end at 10 frames a second, and the rules every such run must keep:
//
// - A jump or a step shows exactly the grid frame an uninterrupted run shows
//   at the time it goes to (same pixels, same reading); a pass begun again
//   shows the uninterrupted frame 0.
// - Pausing freezes the music and resuming lets it go on from the sample it
//   had reached, with no new play; a jump or step while playing stops the
//   music at once and plays it from the sample of the frame after the one it
//   shows; while paused it stops it, and the resume plays it from there; a
//   pass begun again stops the last pass's music before playing from 0.
// - The end: paused, a jump or step onto the last frame stays paused there;
//   playing, the run ends there, or with looping on begins the next pass. A
//   pass begins only there (or on a resume there), only with looping on; a
//   run that ends by itself ends there, playing, with looping off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/playback.h"
#include "backends/offscreen/offscreen.h"

constexpr int64_t SESSION_FPS = 10;

// The uninterrupted run at SESSION_FPS: a hash of every frame's pixels and its
// timeline record, run once per process and shared by every case of the
// program.
struct ReferenceRun {
    int status = -1;
    std::vector<uint64_t> hashes;
    std::vector<int> scenes;
    std::vector<int32_t> end_test_ms;
};
const ReferenceRun& reference_run();

// A 64-bit FNV-1a hash of a frame's pixel bytes.
uint64_t pixels_hash(const uint8_t* bytes, size_t count);

struct ShownPicture {
    uint64_t hash = 0;
    int32_t drawn_ms = -1;  // the reading it was drawn with
    int scene = 0;
    bool ends_timeline = false;  // the timeline's last frame: a pass ends after it
};

// What happened, in order: commands taken, pictures shown, sound requests.
struct SessionEvent {
    enum Kind { command, picture, sound } kind;
    size_t index;  // into the matching list of SessionRun
};

struct SessionRun {
    int status = -1;
    std::vector<TransportCommand> commands;
    std::vector<ShownPicture> pictures;
    std::vector<OffscreenSound> sounds;
    std::vector<SessionEvent> events;
    int music_rate = 0;
    bool clock_follows_frames = true;
    bool escape_sent = false;  // the session ended it; else it ended by itself
    OffscreenTransport transport;
};

struct SessionScript {
    std::vector<ScriptedCommand> commands;
    bool looping = false;
    // A real clock's reading after n pictures presented, or none: the clock
    // follows frames.
    std::function<uint32_t(int64_t)> real_clock;
    // Escape once this many pictures have been shown; with no limit (0), once
    // the last command's effects are complete.
    size_t picture_limit = 0;
    std::function<void(const OffscreenSound&)> on_sound;
    // What the sound says after n pictures while the clock stands still
    // (OffscreenConfig's sound_played), or none: it plays again at once.
    std::function<int32_t(int64_t)> sound_played;
    // The grid run surveyed on a thread of its own (the native programs) or
    // between the viewer's frames (the page); and what to do with the
    // playback before its first frame.
    bool survey_on_thread = true;
    std::function<void(Playback&)> before_first_frame;
};

SessionRun run_session(const SessionScript& script);
SessionRun run_session(const std::vector<ScriptedCommand>& commands);

// Every way `run` broke the rules above, one line each; the grid frames its
// moves and fresh passes showed, in order, in `targets`.
std::vector<std::string> session_faults(const SessionRun& run, bool looping,
                                        std::vector<int64_t>* targets = nullptr);

// Lines for a failure message: the first 20, each on a line of its own, then
// how many more.
std::string listed(const std::vector<std::string>& lines);

// The grid at SESSION_FPS.
int64_t session_frame_at(int64_t ms);
int32_t session_frame_ms(int64_t frame);
int64_t session_last_frame();
