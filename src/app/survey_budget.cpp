// How much time the grid run is surveyed ahead in: beside the viewer's frames
// on a thread of its own where the build has one, else between frames, in
// what each frame leaves over.
#include "app/survey_budget.h"

#include <algorithm>

#include "runtime/playback_control.h"
#include "runtime/seek_control.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

bool survey_thread_wanted = true;

// Without a thread of its own (the page, Windows), the grid run is surveyed
// ahead between frames, so later jumps find it done: paused, in this much of
// each refresh; playing, from the first frame on, in what is left of this
// share of each frame's time once it is drawn while frames keep up, and at
// least this much once the viewer has used a control.
constexpr auto IDLE_SURVEY = std::chrono::milliseconds(8);
constexpr double LEFTOVER_SHARE = 0.5;
constexpr auto PLAYING_SURVEY = std::chrono::milliseconds(2);

// Frames coming later than this many frames' time apart are not keeping up:
// the processors are busy (on the page, often with the browser drawing them),
// and a survey in the time left would slow them further.
constexpr double KEEPING_UP = 1.5;

bool keeping_up(Playback& playback, SteadyClock::time_point frame_began) {
    const SteadyClock::time_point last = playback.last_frame_began;
    playback.last_frame_began = frame_began;
    if (last == SteadyClock::time_point{}) return false;
    return std::chrono::duration<double, std::milli>(frame_began - last).count() <=
           playback.frame_ms * KEEPING_UP;
}

}  // namespace

void survey_while_paused(Playback& playback) {
    survey_grid(playback.grid, *playback.state, last_grid_frame(),
                SteadyClock::now() + IDLE_SURVEY);
}

// Frames on a clock that follows them (a render) have no time left over.
void survey_in_leftover(Playback& playback, SteadyClock::time_point frame_began) {
    const SteadyClock::time_point now = SteadyClock::now();
    SteadyClock::time_point until = now;
    if (keeping_up(playback, frame_began) && frames_have_time_left_over()) {
        const auto share = std::chrono::duration<double, std::milli>(playback.frame_ms * LEFTOVER_SHARE);
        until = std::max(until, frame_began + std::chrono::duration_cast<SteadyClock::duration>(share));
    }
    if (playback.controls_used) until = std::max(until, now + PLAYING_SURVEY);
    if (now < until) survey_grid(playback.grid, *playback.state, last_grid_frame(), until);
}

// The grid run's own thread starts once the first frame is out, so start-up
// does not share the processors with it, or at the first command if sooner.
void survey_beside(Playback& playback) {
    if (playback.survey_thread_asked) return;
    playback.survey_thread_asked = true;
    if (survey_thread_wanted) survey_grid_on_thread(playback.grid, *playback.state);
}

void playback_surveys_on_thread(bool on) {
    survey_thread_wanted = on;
}
