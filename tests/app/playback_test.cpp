// The viewer's controls on the offscreen back end: every picture a pause,
// jump, step or loop shows must be the frame an uninterrupted run shows at the
// same time, and the music must go on as a listener expects (the rules are in
// playback_session.h). One uninterrupted run is shared by every case.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "app/demo.h"
#include "backends/offscreen/offscreen.h"
#include "demo_run.h"
#include "playback_session.h"
#include "runtime/runtime.h"
#include "seek/survey_recorder.h"

namespace {

using enum TransportKind;

constexpr double LENGTH_MS = 159000;

ScriptedCommand at(int64_t presented, TransportKind kind, double value = 0) {
    return {presented, {kind, value}};
}

// A click on the bar (or a digit) that lands on `ms` exactly.
double fraction_of(int64_t ms) {
    return static_cast<double>(ms) / LENGTH_MS;
}

// Commands one after another, two pictures apart, from picture `first` on.
std::vector<ScriptedCommand> spaced(const std::vector<TransportCommand>& commands,
                                    int64_t first = 3) {
    std::vector<ScriptedCommand> scripted;
    for (const TransportCommand& command : commands)
        scripted.push_back({first + 2 * static_cast<int64_t>(scripted.size()), command});
    return scripted;
}

}  // namespace

TEST(Playback, ScriptedPausesJumpsAndStepsShowTheUninterruptedFrames) {
    // Counts are pictures presented so far, the paused picture's repeats included.
    const std::vector<ScriptedCommand> script{
        at(120, toggle_pause),        // on frame 119 (11.9 s)
        at(122, jump_by_ms, -5000),   // 6.9 s: frame 69, back before anything surveyed
        at(124, step_forward),        // 70
        at(127, jump_by_ms, 5000),    // 12.0 s: 120, never run by the grid so far
        at(129, step_back),           // 119
        at(130, step_back),           // 118
        at(133, toggle_pause),        // resume: 119, 120, ...
        at(150, next_scene),          // scene 9 begins
        at(160, previous_scene),      // scene 8 begins
        at(170, jump_to_fraction, 0.1),  // 15.9 s: frame 159
        // 45 s, whose soft mosaic shows texels scene 8's mosaic wrote at 13 s:
        // the replay must begin that far back, on black textures.
        at(180, jump_to_fraction, 45000.0 / 159000),
        at(183, toggle_pause),
        at(185, step_back),
        at(187, step_forward),
        at(188, toggle_pause),
    };
    SessionScript session;
    session.commands = script;
    session.picture_limit = 200;
    SessionRun run = run_session(session);
    ASSERT_EQ(run.pictures.size(), 200u);
    EXPECT_TRUE(session_faults(run, false).empty()) << listed(session_faults(run, false));

    // Where each stretch of consecutive frames begins: the uninterrupted start,
    // then what each command showed (the pause's repeats are not shown frames).
    std::vector<int64_t> stretch_starts;
    int64_t previous = -2;
    for (const ShownPicture& picture : run.pictures) {
        int64_t frame = session_frame_at(picture.drawn_ms);
        if (frame != previous + 1) stretch_starts.push_back(frame);
        previous = frame;
    }
    const std::vector<int64_t> expected{0,    // played to 119, paused
                                        69,   // 5 s back, a step forward to 70
                                        120,  // 5 s forward
                                        119,  // a step back
                                        118,  // and another, then resumed
                                        151,  // the next scene (9) begins
                                        121,  // the previous (8) begins
                                        159,  // a tenth of the timeline
                                        450,  // 45 s, played to 452, paused
                                        451}; // a step back, a step forward, resumed
    EXPECT_EQ(stretch_starts, expected);
    EXPECT_GT(run.transport.presented_again, 0) << "the paused picture was never shown again";

    // Resumed last after frame 452: the music from frame 453's time on.
    ASSERT_GT(run.music_rate, 0);
    ASSERT_FALSE(run.sounds.empty());
    EXPECT_EQ(run.sounds.back().kind, OffscreenSoundKind::play);
    EXPECT_EQ(run.sounds.back().positions.at(0), int64_t{45300} * run.music_rate / 1000);
    // The bar's scene cuts are where the uninterrupted run's scenes begin.
    const ReferenceRun& reference = reference_run();
    std::vector<int64_t> firsts = scene_first_frames(SESSION_FPS, 1);
    for (size_t i = 1; i < reference.scenes.size(); ++i) {
        if (reference.scenes[i] == reference.scenes[i - 1]) continue;
        int scene = reference.scenes[i];
        EXPECT_EQ(firsts[scene - 1], static_cast<int64_t>(i)) << "scene " << scene;
        EXPECT_EQ(run.transport.cuts_ms.at(scene - 2), session_frame_ms(static_cast<int64_t>(i)));
    }
}

// The first eight seconds and the last scene clear to a colour that is not
// black: a jump or step that lands on a checkpoint (every whole second) must
// still begin its frame with that clear.
TEST(Playback, JumpsAndStepsOntoWholeSecondsAndSceneStartsAreExact) {
    const int64_t last = session_last_frame();
    std::vector<TransportCommand> moves{{toggle_pause}};
    std::vector<int64_t> expected;
    auto jump_to_ms = [&](int64_t ms) { moves.push_back({jump_to_fraction, fraction_of(ms)}); };
    for (int64_t s = 0; s <= 159; s = s == 10 ? 123 : s + 1) {
        jump_to_ms(s * 1000);
        expected.push_back(std::min(s * SESSION_FPS, last));
    }
    for (int64_t first : scene_first_frames(SESSION_FPS, 1)) {
        jump_to_ms(session_frame_ms(first));
        expected.push_back(first);
    }
    for (int64_t s = 1; s <= 155; s = s == 10 ? 125 : s + (s < 10 ? 1 : 5)) {
        jump_to_ms(s * 1000 + 100);
        moves.push_back({step_back});
        expected.push_back(s * SESSION_FPS + 1);
        expected.push_back(s * SESSION_FPS);
    }
    SessionRun run = run_session(spaced(moves));
    std::vector<int64_t> targets;
    std::vector<std::string> faults = session_faults(run, false, &targets);
    EXPECT_TRUE(faults.empty()) << listed(faults);
    EXPECT_EQ(targets, expected);
}

// Onto the last frame: paused it stays there, playing the run ends, looping
// the next pass begins.
TEST(Playback, TheLastFrameByJumpAndByStep) {
    const int64_t last = session_last_frame();
    const double before_last = fraction_of(session_frame_ms(last - 1));
    struct Case {
        const char* what;
        bool looping;
        std::vector<TransportCommand> commands;
        std::vector<int64_t> targets;  // what the moves and a new pass show
        bool runs_to_the_last_command;
    };
    const Case cases[] = {
        {"paused, a jump, a step forward that stays, back and forward again",
         false,
         {{toggle_pause}, {jump_to_fraction, 1}, {step_forward}, {step_back}, {step_forward}},
         {last, last - 1, last},
         true},
        {"paused, a step onto it, then resumed: the run ends",
         false,
         {{toggle_pause}, {jump_to_fraction, before_last}, {step_forward}, {toggle_pause}},
         {last - 1, last},
         false},
        {"paused at the end, resumed while looping: the next pass",
         true,
         {{toggle_pause}, {jump_to_fraction, 1}, {toggle_pause}, {step_forward}},
         {last, 0},
         true},
        {"playing, a jump: the run ends", false, {{jump_to_fraction, 1}, {toggle_pause}}, {last},
         false},
        {"playing and looping, a jump: the next pass",
         true,
         {{jump_by_ms, 200000}, {toggle_pause}},
         {last, 0},
         true},
    };
    for (const Case& c : cases) {
        SessionScript script;
        script.commands = spaced(c.commands);
        script.looping = c.looping;
        SessionRun run = run_session(script);
        std::vector<int64_t> targets;
        std::vector<std::string> faults = session_faults(run, c.looping, &targets);
        EXPECT_TRUE(faults.empty()) << c.what << listed(faults);
        EXPECT_EQ(targets, c.targets) << c.what;
        // The scripted commands and the one that ends the session with Escape.
        EXPECT_EQ(run.commands.size() == c.commands.size() + 1, c.runs_to_the_last_command)
            << c.what << ": " << run.commands.size() << " commands taken";
        EXPECT_EQ(run.status, 0) << c.what;
    }
}

// The checker itself reads looping: runs doctored to break the rule fail it,
// each way (the runs as they came pass).
TEST(Playback, TheCheckerFailsAPassOrAnEndAgainstTheLooping) {
    SessionScript looping;
    looping.commands = spaced({{jump_by_ms, 200000}, {toggle_pause}});
    looping.looping = true;
    const SessionRun looped = run_session(looping);
    ASSERT_TRUE(session_faults(looped, true).empty()) << listed(session_faults(looped, true));
    const SessionRun ended = run_session(spaced({{jump_to_fraction, 1}, {toggle_pause}}));
    ASSERT_FALSE(ended.escape_sent);
    ASSERT_TRUE(session_faults(ended, false).empty()) << listed(session_faults(ended, false));
    // The same runs with the timeline's last frame shown as one mid-way.
    auto mid_way = [](SessionRun run) {
        for (ShownPicture& picture : run.pictures) picture.ends_timeline = false;
        return run;
    };
    struct Case {
        const char* what;
        SessionRun run;
        bool looping;
        const char* fault;
    };
    const Case cases[] = {
        {"looped with looping off", looped, false, "a new pass began with looping off"},
        {"ended with looping on", ended, true, "the run ended with looping on"},
        {"a pass begun mid-way", mid_way(looped), true, "not after the timeline's last frame"},
        {"ended mid-way", mid_way(ended), false, "not after the timeline's last frame"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> faults = session_faults(c.run, c.looping);
        EXPECT_TRUE(std::any_of(faults.begin(), faults.end(),
                                [&c](const std::string& f) { return f.find(c.fault) != f.npos; }))
            << c.what << ", faults:" << listed(faults);
    }
}

// A sound that plays again late after a resume (a browser's output, later
// still after a freeze): the clock stands still, the paused picture shown,
// until the sound plays, then goes on from as far as the sound has got. A
// sound that will not play again pauses the run once more; the next resume
// plays the music from the clock's sample. On a 100 ms a picture real clock.
TEST(Playback, AResumeWaitsForTheSoundAndTakesItsPosition) {
    constexpr int64_t PAUSE = 20, RESUME = 25, ANSWER = 28, AGAIN = 35;
    struct Case {
        const char* what;
        int32_t answer;   // what the sound says from ANSWER pictures on
        int32_t gap_ms;   // between the last picture before the pause and the next
        int64_t repeats;  // of the paused picture
    };
    const Case cases[] = {
        {"going, 130 ms on", 130, 100 + 130, ANSWER - PAUSE},
        {"lost", SOUND_LOST, 100, AGAIN - PAUSE},
    };
    for (const Case& c : cases) {
        SessionScript script;
        script.real_clock = [](int64_t presented) { return static_cast<uint32_t>(presented * 100); };
        script.commands = {at(PAUSE, toggle_pause), at(RESUME, toggle_pause)};
        if (c.answer == SOUND_LOST) script.commands.push_back(at(AGAIN, toggle_pause));
        script.sound_played = [&c](int64_t presented) {
            if (presented >= AGAIN) return 0;
            return presented < ANSWER ? SOUND_WAITING : c.answer;
        };
        script.picture_limit = 30;
        SessionRun run = run_session(script);
        ASSERT_EQ(run.pictures.size(), 30u) << c.what;
        EXPECT_EQ(run.transport.presented_again, c.repeats) << c.what;
        const ShownPicture& last = run.pictures.at(PAUSE - 1);
        const ShownPicture& next = run.pictures.at(PAUSE);
        EXPECT_EQ(next.drawn_ms - last.drawn_ms, c.gap_ms) << c.what;
        for (size_t i = 1; i < run.pictures.size(); ++i) {
            if (i == PAUSE) continue;
            EXPECT_EQ(run.pictures[i].drawn_ms - run.pictures[i - 1].drawn_ms, 100)
                << c.what << ", picture " << i;
        }
        std::vector<OffscreenSoundKind> kinds;
        for (const OffscreenSound& sound : run.sounds) kinds.push_back(sound.kind);
        using enum OffscreenSoundKind;
        if (c.answer == SOUND_LOST) {
            // Paused again with its sound paused too, not left running silent.
            EXPECT_EQ(kinds,
                      (std::vector<OffscreenSoundKind>{play, pause, resume, pause, stop, play}));
            EXPECT_EQ(run.sounds.back().positions.at(0),
                      int64_t{next.drawn_ms} * run.music_rate / 1000);
        } else {
            EXPECT_EQ(kinds, (std::vector<OffscreenSoundKind>{play, pause, resume}));
            EXPECT_TRUE(session_faults(run, false).empty()) << listed(session_faults(run, false));
        }
    }
}

// A jump past what the grid run has surveyed works a while before it shows
// anything: the old music must stop as the command is taken, not after. The
// page's way, the jump surveying on the viewer's thread, shows it.
TEST(Playback, AFarJumpIsSilentWhileItIsWorkedOut) {
    const int64_t target = session_frame_at(143100);
    size_t surveyed_at_stop = SIZE_MAX;
    SessionScript script;
    script.survey_on_thread = false;
    script.commands = {at(5, jump_to_fraction, fraction_of(143100))};
    script.on_sound = [&](const OffscreenSound& sound) {
        if (sound.kind == OffscreenSoundKind::stop && surveyed_at_stop == SIZE_MAX)
            surveyed_at_stop = survey_log().frame_starts.size();
    };
    SessionRun run = run_session(script);
    std::vector<int64_t> targets;
    EXPECT_TRUE(session_faults(run, false, &targets).empty()) << listed(session_faults(run, false));
    EXPECT_EQ(targets, std::vector<int64_t>{target});
    EXPECT_LT(surveyed_at_stop, static_cast<size_t>(target)) << "the music stopped after the survey";
}

namespace {

struct Shown {
    int64_t frame;
    Screenshot picture;
};

}  // namespace

// Looping: the second pass begins as a fresh start does, so its every frame is
// the first pass's (at a frame a second, to keep two whole passes quick), and
// the first pass's music stops before the second's starts.
TEST(Playback, EveryPassOfALoopShowsTheFirstPassFrames) {
    constexpr int64_t SLOW_FPS = 1;
    const size_t pass = static_cast<size_t>(last_frame_drawn(SLOW_FPS, 1)) + 1;
    std::vector<Shown> shown;
    OffscreenConfig config;
    config.fps_num = SLOW_FPS;
    config.on_frame = [&shown, pass](int64_t frame, const uint8_t* rgb, int w, int h) {
        shown.push_back({frame, Screenshot{w, h, std::vector<uint8_t>(rgb, rgb + size_t(w) * h * 3)}});
        if (shown.size() == 2 * pass + 3)
            offscreen_reschedule_keys({{offscreen_frame_index(), KEY_ESCAPE}});
    };
    offscreen_configure(config);
    rnd_reset();
    ASSERT_EQ(run_demo({}, {}, false, true), 0);
    ASSERT_EQ(shown.size(), 2 * pass + 3);
    for (size_t i = 0; i < pass + 3; ++i) {
        const Shown& first = shown[i % pass];
        const Shown& again = shown[pass + i];
        ASSERT_EQ(again.frame, first.frame) << "picture " << pass + i;
        EXPECT_EQ(differing_pixels(again.picture, first.picture), 0)
            << "frame " << first.frame << " of pass " << 2 + i / pass;
    }
    std::vector<OffscreenSoundKind> kinds;
    for (const OffscreenSound& sound : offscreen_sound_log()) kinds.push_back(sound.kind);
    using enum OffscreenSoundKind;
    EXPECT_EQ(kinds, (std::vector<OffscreenSoundKind>{play, stop, play, stop, play}));
    for (const OffscreenSound& sound : offscreen_sound_log()) {
        if (sound.kind == play) {
            EXPECT_EQ(sound.positions.at(0), 0);
        }
    }
}
