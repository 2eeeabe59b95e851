// The rules of playback_session.h, followed event by event through a session's
// commands, pictures and sound requests.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "app/demo.h"
#include "playback_session.h"
namespace {

// Upper limit for a jump's time, and the whole that jump_to_fraction takes its share of: 0.5 means
// 79500 ms.
constexpr int32_t LENGTH_MS = 159000;

std::string kind_name(OffscreenSoundKind kind) {
    switch (kind) {
        case OffscreenSoundKind::play: return "play";
        case OffscreenSoundKind::stop: return "stop";
        case OffscreenSoundKind::pause: return "pause";
        case OffscreenSoundKind::resume: return "resume";
    }
    return "?";
}

std::string command_name(const TransportCommand& command) {
    // Indexed by the numeric value of the kind, so this order has to follow TransportKind's.
    static const char* const NAMES[] = {"pause/resume", "jump by",      "previous scene",
                                        "next scene",   "jump to",      "step back",
                                        "step forward", "loop on/off"};
    std::ostringstream name;
    name << NAMES[static_cast<int>(command.kind)];
    if (command.kind == TransportKind::jump_by_ms) name << ' ' << command.value << " ms";
    if (command.kind == TransportKind::jump_to_fraction) name << ' ' << command.value;
    return name.str();
}

}  // namespace
namespace {

// The rules, followed event by event.
struct Checker {
    explicit Checker(const SessionRun& session) : run(session) {}
    const SessionRun& run;
    const ReferenceRun& reference = reference_run();
    const std::vector<int64_t> scene_starts = scene_first_frames(SESSION_FPS, 1);
    std::vector<std::string> faults;
    std::vector<int64_t>* targets = nullptr;

    bool paused = false, looping = false;
    bool music_moved = false;  // stopped while paused: the resume plays it
    int32_t moved_clock_ms = 0;  // where the clock stood after that move
    bool at_end = false;         // the move showed the last frame
    std::vector<int64_t> frozen_at;  // channel positions at the last pause
    const ShownPicture* screen = nullptr;
    std::optional<int64_t> expected_frame;  // the next picture's grid frame
    bool fresh_pass_due = false;            // it is a new pass's first
    std::string doing = "the start";  // the command whose effects are awaited
    // Sound requests expected from it, in order: kind and, for a play, its
    // first sample (-1: any); a pass begun again is taken out as it comes.
    std::vector<std::pair<OffscreenSoundKind, int64_t>> expected_sounds;
    std::vector<const OffscreenSound*> heard;
    bool started = false;

    void fault(const std::string& line) { faults.push_back(doing + ": " + line); }

    // Integer division rounds down: at 44100 samples a second, 1001 ms gives 44144.
    int64_t sample_of(int64_t ms) const { return ms * run.music_rate / 1000; }

    // A frame owed by a move or a new pass comes first. Without one, the frame is worked out from
    // the clock reading if the run's clock follows its frames; otherwise the picture only becomes
    // `screen` and nothing is compared. The expectation is used up here, so one move accounts for
    // one picture.
    void on_picture(const ShownPicture& picture) {
        screen = &picture;
        std::optional<int64_t> frame = expected_frame;
        expected_frame.reset();
        fresh_pass_due = false;
        // Noted before the checks, so a target is listed even if its picture turns out wrong.
        if (frame && targets) targets->push_back(*frame);
        if (!frame && run.clock_follows_frames) frame = session_frame_at(picture.drawn_ms);
        if (!frame) return;
        if (picture.drawn_ms != session_frame_ms(*frame))
            return fault("showed the reading " + std::to_string(picture.drawn_ms) +
                         " ms for frame " + std::to_string(*frame));
        if (*frame >= static_cast<int64_t>(reference.hashes.size()) ||
            picture.hash != reference.hashes[*frame])
            fault("frame " + std::to_string(*frame) + " differs from the uninterrupted run's");
    }

    void on_sound(const OffscreenSound& sound) {
        // move_to expects its music from the time of the frame after its target, so a play from
        // sample 0 can stand for the start of a pass. The first of these is the session's own
        // start and needs no expectation.
        const bool fresh_pass = sound.kind == OffscreenSoundKind::play && sound.positions[0] == 0;
        if (!started && fresh_pass) {
            started = true;
            return;
        }
        // A pass begun again: the last pass's music stopped, this one's from 0.
        if (fresh_pass && !heard.empty() && heard.back()->kind == OffscreenSoundKind::stop) {
            // The stop belongs to the ended pass, not to the awaited command, so it must go before
            // check_sounds compares the lists. The new play is left out for the same reason.
            heard.pop_back();
            if (!looping) fault("a new pass began with looping off");
            if (!screen || !screen->ends_timeline)
                fault("a new pass began after " +
                      (screen ? std::to_string(screen->drawn_ms) + " ms" : std::string("nothing")) +
                      ", not after the timeline's last frame");
            paused = false;
            music_moved = false;
            expected_frame = 0;
            fresh_pass_due = true;
            return;
        }
        heard.push_back(&sound);
    }

    // Both lists become text and must agree in order and length. A position is written only where
    // the expectation has one: a stop, then a play from 44100, reads [stop][play 44100] on both
    // sides, while -1 accepts whatever position was heard.
    void check_sounds() {
        std::vector<std::string> wanted, got;
        for (auto [kind, from] : expected_sounds)
            wanted.push_back(kind_name(kind) + (from >= 0 ? " " + std::to_string(from) : ""));
        for (size_t i = 0; i < heard.size(); ++i) {
            const OffscreenSound& sound = *heard[i];
            bool with_position = i < expected_sounds.size() && expected_sounds[i].second >= 0;
            got.push_back(kind_name(sound.kind) +
                          (with_position ? " " + std::to_string(sound.positions.at(0)) : ""));
            if (sound.kind == OffscreenSoundKind::resume && sound.positions != frozen_at)
                fault("the music resumed elsewhere than it was paused");
            // Kept across checks, so a resume is held against the latest pause even when that came
            // with an earlier command.
            if (sound.kind == OffscreenSoundKind::pause) frozen_at = sound.positions;
        }
        if (got != wanted) {
            std::string line = "music ";
            for (const std::string& g : got) line += "[" + g + "]";
            line += ", expected ";
            for (const std::string& w : wanted) line += "[" + w + "]";
            fault(line);
        }
        heard.clear();
        expected_sounds.clear();
    }

    // A run that ended without Escape: the pass ended, playing, not looping.
    void check_own_end() {
        doing = "the end";
        if (looping) fault("the run ended with looping on");
        if (paused) fault("the run ended while paused");
        if (!screen || !screen->ends_timeline)
            fault("the run ended after " +
                  (screen ? std::to_string(screen->drawn_ms) + " ms" : std::string("nothing")) +
                  ", not after the timeline's last frame");
    }

    void move_to(int64_t frame) {
        expected_frame = frame;
        expected_sounds.push_back({OffscreenSoundKind::stop, -1});
        // The target is drawn and the clock goes on, so the music belongs at the next frame's
        // time: a move to frame 10 expects it from the time of frame 11. While paused only the
        // stop is due, and the place is kept for toggle_pause; another move overwrites it. When
        // playing, a move to the last frame leaves no music to start.
        const int32_t after_ms = session_frame_ms(frame + 1);
        if (paused) {
            music_moved = true;
            moved_clock_ms = after_ms;
            at_end = frame == session_last_frame();
        } else if (frame < session_last_frame()) {
            expected_sounds.push_back({OffscreenSoundKind::play, sample_of(after_ms)});
        }
    }

    void toggle_pause() {
        paused = !paused;
        if (paused) {
            expected_sounds.push_back({OffscreenSoundKind::pause, -1});
        } else if (!music_moved) {
            expected_sounds.push_back({OffscreenSoundKind::resume, -1});
        } else {
            // The play puts the music back in step, so the next pause and resume are an ordinary
            // pair again. at_end needs no reset: it is read only if music_moved was set, and
            // move_to sets the two together.
            music_moved = false;
            // Resumed at the timeline's end, the run ends or begins again.
            if (!at_end)
                expected_sounds.push_back({OffscreenSoundKind::play, sample_of(moved_clock_ms)});
        }
    }

    // Where a command goes, if it moves the run.
    std::optional<int64_t> target_of(const TransportCommand& command) const {
        // Needs a picture on screen, which on_command checks first. An empty result means the
        // command moves nothing, and then no stop, play or frame is expected.
        const int64_t last = session_last_frame();
        const int32_t at = screen->drawn_ms;
        // Scenes count from 1 and scene_starts from 0; a scene number below 1 is taken as the
        // first scene.
        const size_t scene = static_cast<size_t>(std::max(screen->scene, 1) - 1);
        auto clamped = [last](int64_t ms) {
            // Limited twice, first in time, then in frames: 10000 ms on from 155000 gives 165000,
            // cut to 159000, and a frame beyond the last becomes the last.
            return std::min(session_frame_at(std::clamp<int64_t>(ms, 0, LENGTH_MS)), last);
        };
        switch (command.kind) {
            case TransportKind::jump_by_ms:
                return clamped(at + std::lround(command.value));
            case TransportKind::jump_to_fraction:
                return clamped(std::lround(std::clamp(command.value, 0.0, 1.0) * LENGTH_MS));
            case TransportKind::previous_scene:
                // From anywhere in scene 3 this is the start of scene 2; in scene 1 it is that
                // scene's own start.
                return scene_starts[scene > 0 ? scene - 1 : 0];
            case TransportKind::next_scene:
                if (scene + 1 >= scene_starts.size()) return std::nullopt;
                return scene_starts[scene + 1];
            case TransportKind::step_back:
                if (!paused || session_frame_at(at) == 0) return std::nullopt;
                return session_frame_at(at) - 1;
            case TransportKind::step_forward:
                if (!paused || session_frame_at(at + 1) > last) return std::nullopt;
                return session_frame_at(at + 1);
            default:
                return std::nullopt;
        }
    }

    void on_command(const TransportCommand& command) {
        // Runs before `doing` changes, so a fault in the sounds names the command they were
        // awaited from.
        check_sounds();
        // A move shows its frame before the next command is taken; a new
        // pass's first frame may come after one.
        if (expected_frame && !fresh_pass_due)
            fault("never showed frame " + std::to_string(*expected_frame));
        expected_frame.reset();
        fresh_pass_due = false;
        // The number comes from the command's address, so the argument must be an element of
        // run.commands; the first is 1.
        doing = "command " + std::to_string(&command - run.commands.data() + 1) + " (" +
                command_name(command) + (paused ? ", paused" : "") + ")";
        if (command.kind == TransportKind::toggle_pause) return toggle_pause();
        if (command.kind == TransportKind::toggle_loop) {
            looping = !looping;
            return;
        }
        // The toggles are dealt with above because they need no picture; a move is reckoned from
        // the one on screen.
        if (!screen) return fault("a command before any picture");
        if (std::optional<int64_t> target = target_of(command)) move_to(*target);
    }
};

}  // namespace

std::vector<std::string> session_faults(const SessionRun& run, bool looping,
                                        std::vector<int64_t>* targets) {
    Checker checker(run);
    checker.looping = looping;
    checker.targets = targets;
    for (const SessionEvent& event : run.events) {
        if (event.kind == SessionEvent::command)
            checker.on_command(run.commands[event.index]);
        else if (event.kind == SessionEvent::picture)
            checker.on_picture(run.pictures[event.index]);
        else
            checker.on_sound(run.sounds[event.index]);
    }
    // Ended by Escape, the last command's move may have been cut short.
    checker.check_sounds();
    // Escape can cut a run short, so the rules for a natural end apply only without it.
    if (!run.escape_sent) checker.check_own_end();
    if (run.status != 0) checker.faults.push_back("exit status " + std::to_string(run.status));
    return checker.faults;
}
