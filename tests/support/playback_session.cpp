// The session runner and the uninterrupted reference it is checked against;
// the rules' checker is playback_checker.cpp.
#include "playback_session.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/demo.h"
#include "app/startup.h"
#include "runtime/runtime.h"

std::string listed(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size() && i < 20; ++i) text += "\n  " + lines[i];
    if (lines.size() > 20) text += "\n  ... " + std::to_string(lines.size() - 20) + " more";
    return text;
}

uint64_t pixels_hash(const uint8_t* bytes, size_t count) {
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

int64_t session_frame_at(int64_t ms) {
    return (ms * SESSION_FPS + 999) / 1000;
}

int32_t session_frame_ms(int64_t frame) {
    return static_cast<int32_t>(frame * 1000 / SESSION_FPS);
}

int64_t session_last_frame() {
    return last_frame_drawn(SESSION_FPS, 1);
}

namespace {

// Every playback program checks against the same uninterrupted run, the
// longest part of each: under ctest one draws it (the playback_reference
// fixture, AFTERGLOW_PLAYBACK_REFERENCE_OUT) and the rest read it
// (AFTERGLOW_PLAYBACK_REFERENCE), drawing it themselves if it is not there.
ReferenceRun draw_reference() {
    ReferenceRun run;
    OffscreenConfig config;
    config.fps_num = SESSION_FPS;
    config.on_frame = [&run](int64_t, const uint8_t* rgb, int w, int h) {
        run.hashes.push_back(pixels_hash(rgb, static_cast<size_t>(w) * h * 3));
    };
    offscreen_configure(config);
    rnd_reset();
    run.status = run_demo([&run](const FrameRecord& record) {
        run.scenes.push_back(record.scene);
        run.end_test_ms.push_back(record.end_test_ms);
    });
    return run;
}

// One line a frame: its hash, scene and end-test reading; the status first.
std::optional<ReferenceRun> read_reference(const char* path) {
    std::ifstream in(path);
    ReferenceRun run;
    size_t frames = 0;
    if (!(in >> run.status >> frames)) return std::nullopt;
    run.hashes.resize(frames);
    run.scenes.resize(frames);
    run.end_test_ms.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        if (!(in >> run.hashes[i] >> run.scenes[i] >> run.end_test_ms[i])) return std::nullopt;
    }
    return run;
}

// Written whole under another name, then renamed: a reader never sees half.
void write_reference(const char* path, const ReferenceRun& run) {
    const std::string part = std::string(path) + ".part";
    {
        std::ofstream out(part);
        out << run.status << ' ' << run.hashes.size() << '\n';
        for (size_t i = 0; i < run.hashes.size(); ++i)
            out << run.hashes[i] << ' ' << run.scenes[i] << ' ' << run.end_test_ms[i] << '\n';
        if (!out) throw std::runtime_error("cannot write " + part);
    }
    std::filesystem::rename(part, path);
}

ReferenceRun shared_reference() {
    if (const char* out = std::getenv("AFTERGLOW_PLAYBACK_REFERENCE_OUT")) {
        ReferenceRun run = draw_reference();
        write_reference(out, run);
        return run;
    }
    if (const char* in = std::getenv("AFTERGLOW_PLAYBACK_REFERENCE")) {
        if (std::optional<ReferenceRun> run = read_reference(in)) return *run;
    }
    return draw_reference();
}

}  // namespace

const ReferenceRun& reference_run() {
    static const ReferenceRun reference = shared_reference();
    return reference;
}

SessionRun run_session(const SessionScript& script) {
    SessionRun run;
    OffscreenConfig config;
    config.fps_num = SESSION_FPS;
    config.commands = script.commands;
    // Escape once the last command's effects are complete: at a command of
    // its own after it, which changes nothing the rules look at.
    const int64_t after_last = script.commands.empty() ? 1 : script.commands.back().presented + 1;
    if (script.picture_limit == 0) config.commands.push_back({after_last, {TransportKind::toggle_loop}});
    config.real_clock = script.real_clock;
    config.sound_played = script.sound_played;
    bool fresh = false;
    auto escape_now = [&run] {
        run.escape_sent = true;
        offscreen_reschedule_keys({{offscreen_frame_index(), KEY_ESCAPE}});
    };
    config.on_frame = [&](int64_t, const uint8_t* rgb, int w, int h) {
        run.events.push_back({SessionEvent::picture, run.pictures.size()});
        run.pictures.push_back({pixels_hash(rgb, static_cast<size_t>(w) * h * 3)});
        fresh = true;
        if (run.pictures.size() == script.picture_limit) escape_now();
    };
    config.on_command = [&](const TransportCommand& command) {
        run.events.push_back({SessionEvent::command, run.commands.size()});
        run.commands.push_back(command);
        if (script.picture_limit == 0 && run.commands.size() == script.commands.size() + 1)
            escape_now();
    };
    config.on_sound = [&](const OffscreenSound& sound) {
        run.events.push_back({SessionEvent::sound, run.sounds.size()});
        run.sounds.push_back(sound);
        if (script.on_sound) script.on_sound(sound);
    };
    offscreen_configure(config);
    rnd_reset();
    // A picture's reading arrives with its frame's record, after the picture.
    auto observe = [&](const FrameRecord& record) {
        if (!fresh) return;
        run.pictures.back().drawn_ms = record.drawn_ms;
        run.pictures.back().scene = record.scene;
        run.pictures.back().ends_timeline = record.last && record.scene == CLOSING_LOOP;
        fresh = false;
    };
    // As run_demo runs it, with the playback in reach.
    playback_surveys_on_thread(script.survey_on_thread);
    auto state = std::make_unique<DemoState>();
    run.status = open_and_load(*state);
    if (run.status == 0 && begin_run(*state, {})) {
        std::unique_ptr<Playback> playback = start_playback(*state, script.looping, observe);
        if (script.before_first_frame) script.before_first_frame(*playback);
        run_playback(*playback);
    }
    end_graphics();
    playback_surveys_on_thread(true);
    run.music_rate = offscreen_last_play().rate;
    run.transport = offscreen_transport();
    run.clock_follows_frames = !script.real_clock;
    return run;
}

SessionRun run_session(const std::vector<ScriptedCommand>& commands) {
    SessionScript script;
    script.commands = commands;
    return run_session(script);
}
