/*
 * Computes a run's readings from its source, and on each change of source or hold adjusts what the
 * next real reading needs to go on without a jump.
 */
#include "runtime/run/run_clock.h"

#include "runtime/backend.h"

bool clock_is_virtual(const RunClock& clock) {
    return clock.source == ClockSource::replaying || clock.source == ClockSource::surveying;
}

uint32_t clock_reading(const RunClock& clock, uint32_t virtual_frame_ms) {
    if (clock_is_virtual(clock)) return clock.origin_ms + virtual_frame_ms;
    if (clock.held && clock.source == ClockSource::real) return clock.held_ms;
    return backend_millisecs() + clock.real_offset_ms;
}

void clock_begin(RunClock& clock, ClockSource source, uint32_t origin_ms) {
    clock.source = source;
    clock.origin_ms = origin_ms;
}

// Left at 5000 with the back end at 7000, a virtual clock sets the offset to -2000 (wrapped), so
// real time resumes at 5000.
void clock_end(RunClock& clock, uint32_t reading) {
    if (clock.held)
        clock.held_ms = reading;
    else if (clock_is_virtual(clock))
        clock.real_offset_ms = reading - backend_millisecs();
    clock.source = ClockSource::real;
}

void clock_put_aside(RunClock& clock) {
    clock.source = ClockSource::real;
}

void clock_hold(RunClock& clock, bool held, uint32_t reading) {
    // A repeated release would otherwise set the clock back to the old held reading.
    if (held == clock.held) return;
    if (held)
        clock.held_ms = reading;
    else
        clock.real_offset_ms = clock.held_ms - backend_millisecs();
    clock.held = held;
}
