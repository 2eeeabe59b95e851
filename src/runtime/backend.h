// What a back end provides to the drawing layer: a GL context whose drawing goes
// into a framebuffer object of the virtual screen size, presentation, a clock,
// key presses and an audio output. Exactly one back end is linked into a program.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/frame_grid.h"

struct AudioClip;

// Opens the display and makes a GL context current; on failure returns false
// and sets `error` to the message the program prints.
bool backend_open(int width, int height, std::string& error);
// Before backend_open, one step of about budget_ms of what opening takes, for
// a host that must not be held up long (a browser's page); true, doing
// nothing, once there is none left. backend_open does what is left itself.
bool backend_prepare_open(double budget_ms);
// Asks the next backend_open for a window instead of the full screen.
void backend_use_window(bool window);
// Asks the next backend_open for a frame on every refresh at any refresh rate.
void backend_use_every_refresh(bool every_refresh);
void backend_close();
// The address of a GL entry point of the open context, or null.
void* backend_gl_proc(const char* name);
// A frame passes unshown (a seek): the back end's clock moves on if it follows frames.
void backend_skip_frame();
bool backend_clock_follows_frames();
// Frames per second as num / den: the display's refresh rate, or the virtual clock's.
FrameRate backend_frame_rate();
// Shows the finished virtual screen (bound as the draw and read framebuffer)
// and leaves it bound again afterwards.
void backend_present(unsigned framebuffer, int width, int height);
void backend_hide_pointer();
// Milliseconds of the back end's clock, wrapping in 32 bits.
uint32_t backend_millisecs();
// Collects pending input; returns the presses of `key` since the last call.
int backend_take_presses(int key);
// Starts a clip playing now from sample frame `start_frame`; clips mix, none loops.
void backend_play(const AudioClip* clip, int64_t start_frame);
// Drops every clip that is playing, and any freeze.
void backend_stop_sounds();
// Freezes the clips playing where they are: the output is silent and they do
// not advance until let go. Clips started meanwhile are frozen too.
void backend_pause_sounds(bool paused);
// The run's clock stands still from now on (a pause), or goes on again. A back
// end whose sound takes a while to play again notes where its sound stood.
void backend_clock_held(bool held);
// While the clock stands still after the sounds were let go, or one was
// started: how many milliseconds of sound have played since the clock stood
// still (or since the sound started, if later) once the output plays again,
// for the clock to go on from there; SOUND_WAITING until then, SOUND_LOST if
// it will not. A back end whose sound plays again at once says 0 at once.
constexpr int32_t SOUND_WAITING = -1;
constexpr int32_t SOUND_LOST = -2;
int32_t backend_sound_played_ms();

// Playback controls. Nothing here happens until a viewer presses a key, moves
// the mouse or touches the page: a run nobody touches is presented as before.
//
// What a viewer asks of the playback, from keys, the transport bar or touch
// (full screen is the back end's own business).
enum class TransportKind : uint8_t {
    toggle_pause,
    jump_by_ms,        // value: milliseconds, negative back
    previous_scene,
    next_scene,
    jump_to_fraction,  // value: 0 to 1 of the timeline
    step_back,
    step_forward,
    toggle_loop,
    toggle_dim_flashes,
};
struct TransportCommand {
    TransportKind kind = TransportKind::toggle_pause;
    double value = 0;
};
// The oldest command collected (by backend_take_presses) and not yet taken.
bool backend_take_command(TransportCommand& command);
// What the transport bar shows. The back end draws it over the presented
// picture, never into the virtual screen, for two seconds after a key or a
// mouse movement and all the time while paused.
struct TransportView {
    int32_t position_ms = 0;  // of the frame on screen
    int32_t length_ms = 0;
    int scene = 0;
    bool paused = false;
    bool looping = false;
    bool dimmed = false;  // flashing lights dimmed
    const int32_t* cuts_ms = nullptr;  // where each scene after the first begins
    int cut_count = 0;
};
void backend_show_transport(const TransportView& view);
// Shows the last presented picture again (a paused run), paced as a frame.
void backend_present_again(unsigned framebuffer, int width, int height);
// A clock that follows frames reads frame `frame`'s time from now on; a real
// clock ignores it.
void backend_set_frame(int64_t frame);
