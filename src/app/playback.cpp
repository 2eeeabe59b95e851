#include "app/playback.h"

#include <algorithm>
#include <cmath>

#include "app/startup.h"
#include "app/survey_budget.h"
#include "effects/capture.h"
#include "runtime/dim_flashes.h"
#include "runtime/playback_control.h"
#include "runtime/runtime.h"
#include "runtime/screen.h"
#include "runtime/seek_control.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

void note_frame(Playback& playback, const FrameRecord& record) {
    playback.position_ms = record.drawn_ms;
    playback.scene = record.scene;
    if (playback.observer) playback.observer(record);
}

FrameObserver noting(Playback& playback) {
    return [&playback](const FrameRecord& record) { note_frame(playback, record); };
}

// Not at the timeline's end, where the run ends or begins again.
void play_music_from_clock(Playback& playback) {
    if (playback.cursor.scene < timeline().size())
        play_sound_from(playback.state->house, playback.state->clock());
}

// A pass ends: looping, the next begins as a fresh start does; paused (a jump
// or step onto the last frame), the run stands there until resumed; else the
// run ends.
std::optional<TimelineEnd> pass_ended(Playback& playback) {
    if (playback.paused) return std::nullopt;
    playback.awaiting_sound = false;
    if (!playback.looping) return TimelineEnd::finished;
    start_afresh(*playback.state);
    playback.cursor = {};
    return std::nullopt;
}

// After a jump or step has shown its frame: the music goes on from there
// (while paused, from the resume).
std::optional<TimelineEnd> moved(Playback& playback, std::optional<TimelineEnd> end) {
    if (end == TimelineEnd::finished) return pass_ended(playback);
    if (end) return end;
    if (!playback.paused) play_music_from_clock(playback);
    return std::nullopt;
}

// Silent from the moment the command is taken: a jump may survey for a while.
void stop_music_for_move(Playback& playback) {
    stop_sounds();
    playback.music_moved = playback.paused;
}

std::optional<TimelineEnd> jump(Playback& playback, int64_t target) {
    stop_music_for_move(playback);
    return moved(playback, jump_to_grid_frame(playback.grid, *playback.state, playback.cursor,
                                              target, noting(playback)));
}

// One frame on from the one on screen: the next grid frame, as a jump to it.
// Drawing just that frame on from the one on screen is not enough: frames
// played on a real clock read other times than the grid's, and leave the
// feedback textures as those times drew them.
std::optional<TimelineEnd> step_forward(Playback& playback) {
    int64_t next = seek_frame_at(playback.position_ms + 1);
    if (next > last_grid_frame()) return std::nullopt;
    return jump(playback, next);
}

// The index into timeline() of the scene on screen.
size_t scene_index(const Playback& playback) {
    return static_cast<size_t>(std::max(playback.scene, 1) - 1);
}

// A resumed run's clock stands still until its sound plays again, then goes
// on from as far as the sound has got (a browser's output takes a while to
// start again, and more after a freeze): picture and music do not part. A
// sound that will not play again pauses the run once more, its music to be
// played from the clock's sample. False while the clock stands still.
bool follow_sound(Playback& playback) {
    if (!playback.awaiting_sound) return true;
    const int32_t played_ms = sound_played_ms();
    if (played_ms == SOUND_WAITING) return false;
    playback.awaiting_sound = false;
    if (played_ms == SOUND_LOST) {
        // Paused as any pause is, its sound suspended: a resumed context
        // left running with nothing to play keeps a phone's audio awake.
        playback_pause(playback, true);
        return false;
    }
    hold_clock(false, static_cast<uint32_t>(std::max(played_ms, 0)));
    return true;
}

// Pausing freezes the music where it is and resuming lets it go on, so no
// stretch of it is heard twice; after a jump or step while paused it starts
// again from the clock's sample.
void set_paused(Playback& playback, bool paused) {
    if (paused == playback.paused) return;
    playback.paused = paused;
    if (paused) {
        playback.awaiting_sound = false;
        hold_clock(true);
        pause_sounds(true);
        return;
    }
    if (playback.music_moved) {
        playback.music_moved = false;
        play_music_from_clock(playback);
    } else {
        pause_sounds(false);
    }
    playback.awaiting_sound = true;
    follow_sound(playback);
}

std::optional<TimelineEnd> obey(Playback& playback, const TransportCommand& command) {
    const int64_t here = seek_frame_at(playback.position_ms);
    switch (command.kind) {
        case TransportKind::toggle_pause:
            set_paused(playback, !playback.paused);
            return std::nullopt;
        case TransportKind::toggle_loop:
            playback.looping = !playback.looping;
            return std::nullopt;
        case TransportKind::toggle_dim_flashes:
            set_dim_flashes(!dim_flashes_on());
            return std::nullopt;
        case TransportKind::jump_by_ms: {
            int64_t ms = std::max<int64_t>(0, playback.position_ms + std::lround(command.value));
            return jump(playback, seek_frame_at(static_cast<int32_t>(
                                      std::min<int64_t>(ms, timeline_length_ms()))));
        }
        case TransportKind::jump_to_fraction: {
            double fraction = std::clamp(command.value, 0.0, 1.0);
            return jump(playback, seek_frame_at(static_cast<int32_t>(
                                      std::lround(fraction * timeline_length_ms()))));
        }
        case TransportKind::previous_scene:
            return jump(playback, playback.scene_starts[scene_index(playback) > 0
                                                            ? scene_index(playback) - 1
                                                            : 0]);
        case TransportKind::next_scene:
            if (scene_index(playback) + 1 >= playback.scene_starts.size()) return std::nullopt;
            return jump(playback, playback.scene_starts[scene_index(playback) + 1]);
        case TransportKind::step_back:
            if (!playback.paused || here == 0) return std::nullopt;
            return jump(playback, here - 1);
        case TransportKind::step_forward:
            if (!playback.paused) return std::nullopt;
            return step_forward(playback);
    }
    return std::nullopt;
}

void show_bar(const Playback& playback) {
    TransportView view;
    view.position_ms = playback.position_ms;
    view.length_ms = timeline_length_ms();
    view.scene = playback.scene;
    view.paused = playback.paused;
    view.looping = playback.looping;
    view.dimmed = dim_flashes_on();
    view.cuts_ms = playback.cuts_ms.data();
    view.cut_count = static_cast<int>(playback.cuts_ms.size());
    show_transport(view);
}

std::optional<TimelineEnd> paused_step(Playback& playback) {
    if (key_hit(KEY_ESCAPE) != 0) return TimelineEnd::escaped;
    survey_while_paused(playback);
    present_again();
    return std::nullopt;
}

std::optional<TimelineEnd> run_frame(Playback& playback, SteadyClock::time_point began) {
    std::optional<TimelineEnd> end = timeline_frame(*playback.state, playback.cursor,
                                                    noting(playback));
    survey_beside(playback);
    if (end == TimelineEnd::finished) return pass_ended(playback);
    if (!end && !seeking()) survey_in_leftover(playback, began);
    return end;
}

std::optional<TimelineEnd> commands_then_frame(Playback& playback) {
    const SteadyClock::time_point began = SteadyClock::now();
    // A seek begun with the run (a start time) runs its frames first.
    if (!seeking()) {
        TransportCommand command;
        while (take_transport_command(command)) {
            playback.controls_used = true;
            survey_beside(playback);
            if (std::optional<TimelineEnd> end = obey(playback, command)) return end;
        }
    }
    const bool clock_held = !follow_sound(playback);
    show_bar(playback);
    if ((playback.paused || clock_held) && !seeking()) return paused_step(playback);
    std::optional<TimelineEnd> end = run_frame(playback, began);
    // Told again with the frame just drawn: the page reads the view between
    // frames (a link to the frame on screen, the media session's position).
    if (!end) show_bar(playback);
    return end;
}

}  // namespace

void start_afresh(DemoState& state) {
    // The last pass's music, frozen or playing, is not this one's; nor is a
    // seek it left unfinished.
    stop_sounds();
    seek_abandon();
    // A run ended while paused left its clock held.
    hold_clock(false);
    rewind_run(state);
    blacken_capture();
    blacken_screen();
    restart_frame_clock();
    start_pass(state);
}

std::unique_ptr<Playback> start_playback(DemoState& state, bool looping,
                                         const FrameObserver& observer) {
    auto playback = std::make_unique<Playback>();
    playback->state = &state;
    playback->looping = looping;
    playback->observer = observer;
    const FrameRate rate = seek_frame_rate();
    playback->scene_starts = scene_first_frames(rate);
    playback->frame_ms = 1000.0 * static_cast<double>(rate.den) / static_cast<double>(rate.num);
    for (size_t i = 1; i < playback->scene_starts.size(); ++i)
        playback->cuts_ms.push_back(seek_frame_ms(playback->scene_starts[i]));
    return playback;
}

void playback_pause(Playback& playback, bool music_lost) {
    if (playback.paused) return;
    set_paused(playback, true);
    if (music_lost) stop_music_for_move(playback);
}

void playback_await_sound(Playback& playback) {
    if (playback.paused) return;
    hold_clock(true);
    playback.awaiting_sound = true;
}

std::unique_ptr<Playback> play_again(DemoState& state, bool looping,
                                     const FrameObserver& observer) {
    start_afresh(state);
    return start_playback(state, looping, observer);
}

std::optional<TimelineEnd> playback_step(Playback& playback) {
    std::optional<TimelineEnd> end = commands_then_frame(playback);
    // Escape may come in the middle of a jump's replay or of a start's survey.
    if (end) seek_abandon();
    return end;
}

TimelineEnd run_playback(Playback& playback) {
    for (;;)
        if (std::optional<TimelineEnd> end = playback_step(playback)) return *end;
}
