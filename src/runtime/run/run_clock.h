// The clock every millisecs() reading comes from. Its readings have one
// source at a time:
//   real       the back end's clock plus an offset, so that it goes on from
//              where a virtual stretch or a pause left it (on a back end whose
//              clock follows frames, that clock reads the frames it shows)
//   following  a replay on a back end whose clock follows frames: the back
//              end's clock reads the frames the replay runs
//   replaying  a replay on a back end with a real clock: virtual, the replay's
//              frame i reading origin + frame i's time
//   surveying  a survey, the grid's included: virtual, likewise
// and, apart from the source, whether it is held: a paused run's real clock
// reads what it read when held. A paused run still surveys and replays; those
// read their own frames, and the held reading is what they leave.
//
// Transitions:
//   real -> surveying | replaying | following   clock_begin (origin: the
//       reading of the first frame run; unused by following)
//   surveying | replaying | following -> real   clock_end, told the reading
//       reached: held, it is the held reading; else the real clock goes on
//       from it (a virtual source's) or from where it is (following)
//   surveying -> real                           clock_put_aside: a grid survey
//       between a run's frames, which goes on later; the run's clock is as
//       it was, the survey's time counting as any time does
//   held <-> not held (real)                    clock_hold, told the reading
//       now: let go, the real clock goes on from the held reading
#pragma once

#include <cstdint>

enum class ClockSource { real, following, replaying, surveying };

struct RunClock {
    ClockSource source = ClockSource::real;
    bool held = false;
    uint32_t held_ms = 0;         // the reading while held
    uint32_t origin_ms = 0;       // a virtual source's reading at its frame 0
    uint32_t real_offset_ms = 0;  // added to the back end's clock
};

// The reading, given the time of the frame a virtual source has got to.
uint32_t clock_reading(const RunClock& clock, uint32_t virtual_frame_ms);
bool clock_is_virtual(const RunClock& clock);
void clock_begin(RunClock& clock, ClockSource source, uint32_t origin_ms);
void clock_end(RunClock& clock, uint32_t reading);
void clock_put_aside(RunClock& clock);
void clock_hold(RunClock& clock, bool held, uint32_t reading);
