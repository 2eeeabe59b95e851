// The offscreen back end as a test scripts it: a virtual clock that follows
// the frames (or one of the test's own), keys and transport commands at given
// frames, and a log of the sounds the run would have played.
#include <algorithm>

#include "backends/offscreen/offscreen_state.h"
#include "media/audio_clip.h"
#include "runtime/backend.h"

Offscreen& offscreen_state() {
    static Offscreen state;
    return state;
}

namespace {

Offscreen& off = offscreen_state();

void collect_scripted_keys() {
    auto& keys = off.config.keys;
    while (off.next_key < keys.size() && keys[off.next_key].frame <= off.frame) {
        off.pending_keys.push_back(keys[off.next_key].key);
        ++off.next_key;
    }
}

int64_t channel_position(const OffscreenChannel& channel, uint32_t now) {
    if (off.sound_frozen) return channel.base;
    return channel.base + int64_t{static_cast<int32_t>(now - channel.since_ms)} * channel.rate / 1000;
}

std::vector<int64_t> channel_positions() {
    std::vector<int64_t> positions;
    for (const OffscreenChannel& channel : off.channels)
        positions.push_back(channel_position(channel, backend_millisecs()));
    return positions;
}

void log_sound(OffscreenSoundKind kind, std::vector<int64_t> positions) {
    off.sound_log.push_back({kind, off.presented, backend_millisecs(), std::move(positions)});
    if (off.config.on_sound) off.config.on_sound(off.sound_log.back());
}

}  // namespace

void offscreen_begin_session(int width, int height) {
    off.width = width;
    off.height = height;
    off.frame = 0;
    off.last_play = {};
    off.next_key = 0;
    off.pending_keys.clear();
    off.presented = 0;
    off.next_command = 0;
    off.transport = {};
    off.channels.clear();
    off.sound_frozen = false;
    off.sound_log.clear();
}

void offscreen_configure(const OffscreenConfig& config) {
    off.config = config;
    std::stable_sort(off.config.keys.begin(), off.config.keys.end(),
                     [](const ScriptedKey& a, const ScriptedKey& b) { return a.frame < b.frame; });
    std::stable_sort(
        off.config.commands.begin(), off.config.commands.end(),
        [](const ScriptedCommand& a, const ScriptedCommand& b) { return a.presented < b.presented; });
}

int64_t offscreen_frame_index() {
    return off.frame;
}

void offscreen_reschedule_keys(const std::vector<ScriptedKey>& keys) {
    std::vector<ScriptedKey> later;
    for (const ScriptedKey& key : keys)
        if (key.frame >= off.frame) later.push_back(key);
    std::stable_sort(later.begin(), later.end(),
                     [](const ScriptedKey& a, const ScriptedKey& b) { return a.frame < b.frame; });
    off.config.keys = std::move(later);
    off.next_key = 0;
}

uint32_t backend_millisecs() {
    if (off.config.real_clock) return off.config.clock_origin_ms + off.config.real_clock(off.presented);
    int64_t ms = frame_ms(off.frame, off.config.fps);
    return off.config.clock_origin_ms + static_cast<uint32_t>(ms);
}

int backend_take_presses(int key) {
    collect_scripted_keys();
    auto taken = std::erase(off.pending_keys, key);
    return static_cast<int>(taken);
}

// Nothing sounds here; what would have is logged for whoever asks.
void backend_play(const AudioClip* clip, int64_t start_frame) {
    off.last_play = OffscreenPlay{clip->rate, start_frame};
    off.channels.push_back({clip->rate, start_frame, backend_millisecs()});
    log_sound(OffscreenSoundKind::play, {start_frame});
}

OffscreenPlay offscreen_last_play() {
    return off.last_play;
}

const std::vector<OffscreenSound>& offscreen_sound_log() {
    return off.sound_log;
}

// The last play stays on record for the tests.
void backend_stop_sounds() {
    log_sound(OffscreenSoundKind::stop, channel_positions());
    off.channels.clear();
    off.sound_frozen = false;
}

void backend_pause_sounds(bool paused) {
    if (paused == off.sound_frozen) return;
    const uint32_t now = backend_millisecs();
    for (OffscreenChannel& channel : off.channels) {
        channel.base = channel_position(channel, now);
        channel.since_ms = now;
    }
    off.sound_frozen = paused;
    log_sound(paused ? OffscreenSoundKind::pause : OffscreenSoundKind::resume, channel_positions());
}

bool backend_prepare_open(double) {
    return true;
}

void backend_clock_held(bool) {}

int32_t backend_sound_played_ms() {
    return off.config.sound_played ? off.config.sound_played(off.presented) : 0;
}

void backend_skip_frame() {
    ++off.frame;
}

bool backend_clock_follows_frames() {
    return !off.config.real_clock;
}

FrameRate backend_frame_rate() {
    return off.config.fps;
}

bool backend_take_command(TransportCommand& command) {
    const auto& commands = off.config.commands;
    if (off.next_command >= commands.size() || commands[off.next_command].presented > off.presented)
        return false;
    command = commands[off.next_command++].command;
    if (off.config.on_command) off.config.on_command(command);
    return true;
}

void backend_show_transport(const TransportView& view) {
    off.transport.view = view;
    off.transport.cuts_ms.assign(view.cuts_ms, view.cuts_ms + view.cut_count);
    off.transport.view.cuts_ms = nullptr;
}

void backend_present_again(unsigned, int, int) {
    ++off.transport.presented_again;
    ++off.presented;
}

// A real clock ignores it; the frame count still names the frames handed on.
void backend_set_frame(int64_t frame) {
    off.frame = frame;
}

OffscreenTransport offscreen_transport() {
    return off.transport;
}
