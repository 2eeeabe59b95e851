// The viewer's controls over a run: pause, jumps, steps and looping, on top of
// the timeline. A run nobody touches runs its frames exactly as run_timeline.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "app/grid_run.h"
#include "app/timeline.h"

struct Playback {
    DemoState* state = nullptr;
    TimelineCursor cursor;
    FrameObserver observer;
    bool looping = false;
    bool paused = false;
    bool controls_used = false;  // the viewer has used a control
    bool survey_thread_asked = false;
    // A jump or step while paused stopped the music: resuming starts it from
    // the clock's sample instead of letting the frozen music go on.
    bool music_moved = false;
    // Resumed, the clock standing still until the sound plays again.
    bool awaiting_sound = false;
    int32_t position_ms = 0;  // the reading the frame on screen was drawn with
    int scene = 1;            // the frame on screen's
    GridRun grid;
    std::vector<int64_t> scene_starts;  // grid frames
    std::vector<int32_t> cuts_ms;
    double frame_ms = 1000.0 / 60;  // a frame's time at the rate the run began with
    std::chrono::steady_clock::time_point last_frame_began{};
};

// A playback of `state`, whose clock has started (start_pass or begin_run).
// Where the build can, its grid run is surveyed on a thread of its own from
// the first frame (unless turned off below, for a test that compares).
std::unique_ptr<Playback> start_playback(DemoState& state, bool looping,
                                         const FrameObserver& observer = {});
void playback_surveys_on_thread(bool on);
// One step: the viewer's commands, then a frame, or the paused picture shown
// again. Returns the run's end, or nullopt while it goes on. A host that must
// hand control back between frames (a browser) calls this once per refresh.
std::optional<TimelineEnd> playback_step(Playback& playback);
// Pauses a playing run at once, between steps, as the viewer's pause does (the
// page hidden, whose frames stop). music_lost: the sound stalled behind the
// clock's back, so the music is stopped and the resume plays it from the
// clock's sample.
void playback_pause(Playback& playback, bool music_lost);
// The run's clock stands still from here until its sound plays, then goes on
// from as far as the sound has got, as after a resume: for a host whose sound
// starts a while after it is asked to (a browser's, more on a busy machine),
// so that a pass begins with picture and music in step.
void playback_await_sound(Playback& playback);
// Steps until the run ends.
TimelineEnd run_playback(Playback& playback);
// The run begun again from its start as a fresh start has it: state, random
// numbers, drawing state, black feedback textures and screen, music, clock,
// and no seek left running.
void start_afresh(DemoState& state);
// A run that has ended played again from a fresh start (the page's end screen).
std::unique_ptr<Playback> play_again(DemoState& state, bool looping,
                                     const FrameObserver& observer = {});
