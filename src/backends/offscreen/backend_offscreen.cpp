// Offscreen back end: EGL on Mesa's surfaceless platform, no window system,
// no audio. Time is the frame index; presentation hands the frame to a callback.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>

#include "backends/offscreen/offscreen.h"
#include "gl/gl.h"
#include "media/audio_clip.h"
#include "runtime/backend.h"

namespace {

// A channel's sample frame is `base` at clock `since_ms`, advancing with the
// clock while the output is not frozen.
struct OffscreenChannel {
    // Sample frames per second, taken from the clip.
    int rate;
    int64_t base;
    uint32_t since_ms;
};

// State of the single session. backend_open resets the counters, script positions and sound
// records; the configuration and the display carry over to the next session.
struct Offscreen {
    OffscreenConfig config;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    // Drives the virtual clock and the scripted keys. Skipped frames raise it too, and
    // backend_set_frame can move it either way.
    int64_t frame = 0;
    std::vector<int> pending_keys;  // presses scripted so far, not yet taken
    // Keys before this index have already moved to pending_keys, which works only while the script
    // is sorted by frame.
    size_t next_key = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    OffscreenPlay last_play;
    std::vector<OffscreenChannel> channels;
    bool sound_frozen = false;
    std::vector<OffscreenSound> sound_log;
    // Counts pictures handed on, repeats included but skipped frames not; scripted commands and a
    // real clock go by it.
    int64_t presented = 0;
    size_t next_command = 0;
    OffscreenTransport transport;
};
Offscreen off;

EGLDisplay open_surfaceless_display() {
    // An extension function has to be looked up at run time, and the lookup may give null.
    auto get_platform_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!get_platform_display) return EGL_NO_DISPLAY;
    EGLDisplay display =
        get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    // A failed start reports no display, so off.display stays unset and a later backend_open tries
    // again.
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        return EGL_NO_DISPLAY;
    return display;
}

EGLContext create_compatibility_context(EGLDisplay display) {
    // The API must be bound before the context is created, because EGL otherwise assumes OpenGL
    // ES.
    if (!eglBindAPI(EGL_OPENGL_API)) return EGL_NO_CONTEXT;
    // Nothing is drawn to an EGL surface, so no config is needed where Mesa allows it.
    EGLConfig config = EGL_NO_CONFIG_KHR;
    const EGLint config_attribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLint count = 0;
    // The call can succeed with no match and a count of 0; the context is then requested without a
    // config.
    if (eglChooseConfig(display, config_attribs, &config, 1, &count) && count < 1)
        config = EGL_NO_CONFIG_KHR;
    const EGLint context_attribs[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                      EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    return eglCreateContext(display, config, EGL_NO_CONTEXT, context_attribs);
}

// Runs only when presses are asked for, and catches up on each press due by then, so a press on a
// skipped frame is not lost.
void collect_scripted_keys() {
    auto& keys = off.config.keys;
    while (off.next_key < keys.size() && keys[off.next_key].frame <= off.frame) {
        off.pending_keys.push_back(keys[off.next_key].key);
        ++off.next_key;
    }
}

void read_virtual_screen(std::vector<uint8_t>& out) {
    size_t row = static_cast<size_t>(off.width) * 3;
    out.resize(row * off.height);
    glReadPixels(0, 0, off.width, off.height, GL_RGB, GL_UNSIGNED_BYTE, out.data());
    // OpenGL gives the bottom row first, so rows are swapped in place from the outside in; with an
    // odd height the middle row stays put.
    for (int y = 0; y < off.height / 2; ++y)
        std::swap_ranges(out.begin() + y * row, out.begin() + (y + 1) * row,
                         out.begin() + (off.height - 1 - y) * row);
}

int64_t channel_position(const OffscreenChannel& channel, uint32_t now) {
    // While frozen, base already holds the position reached at the pause.
    if (off.sound_frozen) return channel.base;
    // The unsigned difference survives a wrap of the clock: from 4294967196 to 400 is 500 ms, or
    // 22050 sample frames at 44100. The signed cast lets a position move back when the frame index
    // is set back.
    return channel.base + int64_t{static_cast<int32_t>(now - channel.since_ms)} * channel.rate / 1000;
}

std::vector<int64_t> channel_positions() {
    std::vector<int64_t> positions;
    // Channels are listed in the order they were started. One whose clip has run out still counts
    // and keeps advancing until a stop.
    for (const OffscreenChannel& channel : off.channels)
        positions.push_back(channel_position(channel, backend_millisecs()));
    return positions;
}

void log_sound(OffscreenSoundKind kind, std::vector<int64_t> positions) {
    off.sound_log.push_back({kind, off.presented, backend_millisecs(), std::move(positions)});
    // The callback gets a reference into the log, which a later entry may invalidate.
    if (off.config.on_sound) off.config.on_sound(off.sound_log.back());
}

}  // namespace

void offscreen_configure(const OffscreenConfig& config) {
    off.config = config;
    // Scripts are read by an index that only moves forward, so they must be in order; the stable
    // sort keeps presses of the same frame as given.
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

int64_t offscreen_frame_ms(int64_t frame, int64_t fps_num, int64_t fps_den) {
    // Multiplying first keeps the rounding from adding up: at 60 fps frame 3 reads 50 ms, not
    // three times 16.
    return frame * 1000 * fps_den / fps_num;
}

std::vector<uint8_t> offscreen_read_screen() {
    std::vector<uint8_t> out;
    read_virtual_screen(out);
    return out;
}

bool backend_open(int width, int height, std::string& error) {
    // The display is reused on a later open, since backend_close destroys only the context.
    if (off.display == EGL_NO_DISPLAY) off.display = open_surfaceless_display();
    if (off.display == EGL_NO_DISPLAY) {
        error = "Unable to create graphics";
        return false;
    }
    off.context = create_compatibility_context(off.display);
    if (off.context == EGL_NO_CONTEXT ||
        !eglMakeCurrent(off.display, EGL_NO_SURFACE, EGL_NO_SURFACE, off.context)) {
        error = "Unable to create graphics";
        return false;
    }
    off.width = width;
    off.height = height;
    // With the counters and script positions back at zero, the configured script plays from its
    // start in each session.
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
    return true;
}

void backend_close() {
    // A second close does nothing. The sound log and last play stay readable until the next open.
    if (off.context == EGL_NO_CONTEXT) return;
    eglMakeCurrent(off.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(off.display, off.context);
    off.context = EGL_NO_CONTEXT;
}

void backend_present(unsigned, int, int) {
    // The read-back is skipped when nobody wants the pixels. The callback sees the index before it
    // is raised, so the first picture is 0, and its buffer is reused for the next picture.
    if (off.config.on_frame) {
        read_virtual_screen(off.pixels);
        off.config.on_frame(off.frame, off.pixels.data(), off.width, off.height);
    }
    ++off.frame;
    ++off.presented;
}

void* backend_gl_proc(const char* name) {
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

void backend_hide_pointer() {}

void backend_use_window(bool) {}

// The virtual clock's rate is the frame rate: there is no refresh to follow.
void backend_use_every_refresh(bool) {}

uint32_t backend_millisecs() {
    if (off.config.real_clock) return off.config.clock_origin_ms + off.config.real_clock(off.presented);
    int64_t ms = offscreen_frame_ms(off.frame, off.config.fps_num, off.config.fps_den);
    // Unsigned addition wraps as a 32-bit clock does: with origin 4294967290, frame 1 at 60 fps
    // reads 10.
    return off.config.clock_origin_ms + static_cast<uint32_t>(ms);
}

int backend_take_presses(int key) {
    collect_scripted_keys();
    // Taking removes the presses, so each is reported once, while other keys stay pending.
    auto taken = std::erase(off.pending_keys, key);
    return static_cast<int>(taken);
}

// Nothing sounds here; what would have is logged for whoever asks.
void backend_play(const AudioClip* clip, int64_t start_frame) {
    off.last_play = OffscreenPlay{clip->rate, start_frame};
    // Only the rate is kept, so the clip itself is not needed after this call.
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
    // Positions are logged before the channels are cleared, or the entry would be empty.
    log_sound(OffscreenSoundKind::stop, channel_positions());
    off.channels.clear();
    off.sound_frozen = false;
}

void backend_pause_sounds(bool paused) {
    // A repeated request changes nothing and leaves no log entry.
    if (paused == off.sound_frozen) return;
    const uint32_t now = backend_millisecs();
    for (OffscreenChannel& channel : off.channels) {
        // The flag must change only after this loop. On a pause, base takes in the time played so
        // far; on a resume the output still counts as frozen, so base stays and only since_ms
        // moves. A channel paused at sample 44100 goes on from 44100, however long the pause.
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
    // The presented count stays, so the virtual clock moves on but scripted commands come no
    // nearer.
    ++off.frame;
}

bool backend_clock_follows_frames() {
    return !off.config.real_clock;
}

void backend_frame_rate(int64_t& num, int64_t& den) {
    num = off.config.fps_num;
    den = off.config.fps_den;
}

bool backend_take_command(TransportCommand& command) {
    const auto& commands = off.config.commands;
    // One command is handed out per call; one scripted for 0 is ready before the first picture.
    if (off.next_command >= commands.size() || commands[off.next_command].presented > off.presented)
        return false;
    command = commands[off.next_command++].command;
    if (off.config.on_command) off.config.on_command(command);
    return true;
}

void backend_show_transport(const TransportView& view) {
    off.transport.view = view;
    off.transport.cuts_ms.assign(view.cuts_ms, view.cuts_ms + view.cut_count);
    // The cuts were copied above, so the caller's pointer is dropped rather than kept past this
    // call.
    off.transport.view.cuts_ms = nullptr;
}

void backend_present_again(unsigned, int, int) {
    ++off.transport.presented_again;
    // The frame index stays, which holds the virtual clock still, while the raised count lets a
    // scripted command come due during a pause.
    ++off.presented;
}

// A real clock ignores it; the frame count still names the frames handed on.
void backend_set_frame(int64_t frame) {
    off.frame = frame;
}

OffscreenTransport offscreen_transport() {
    return off.transport;
}
