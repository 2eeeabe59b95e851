// What the offscreen back end's two halves share: one session's frames,
// scripted keys and commands, and the sounds it would have played.
#pragma once

#include <cstdint>
#include <vector>

#include "backends/offscreen/offscreen.h"

// A channel's sample frame is `base` at clock `since_ms`, advancing with the
// clock while the output is not frozen.
struct OffscreenChannel {
    int rate;
    int64_t base;
    uint32_t since_ms;
};

struct Offscreen {
    OffscreenConfig config;
    int64_t frame = 0;
    std::vector<int> pending_keys;  // presses scripted so far, not yet taken
    size_t next_key = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    OffscreenPlay last_play;
    std::vector<OffscreenChannel> channels;
    bool sound_frozen = false;
    std::vector<OffscreenSound> sound_log;
    int64_t presented = 0;
    size_t next_command = 0;
    OffscreenTransport transport;
};

Offscreen& offscreen_state();
// A new display session: frame 0, nothing pressed, played or shown yet.
void offscreen_begin_session(int width, int height);
