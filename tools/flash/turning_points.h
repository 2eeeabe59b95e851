// One pixel's transitions over time: the changes between adjacent turning
// points (peaks and valleys) of its luminance, or of its colour, found with a
// hysteresis so that a ramp over several frames is one transition.
//
// Rules, for a signal whose values have a distance and a direction:
// - The pixel keeps its last turning point A and the extreme E, where the way
//   from A has got to. The first frame is both.
// - A new value C continues the way when the step from E points away from A,
//   (C - E) . (E - A) > 0: E becomes C.
// - Otherwise, when C is far enough from E (the hysteresis: luminance 0.1 or
//   more, u'v' more than 0.2), E was a turning point: the transition A -> E is
//   over and E -> C begins.
// - A transition qualifies once A -> E is far enough and meets its kind's own
//   condition: luminance, the darker end below 0.8; colour, one end saturated
//   red. Its direction is then fixed: rising (to red) or falling (from red).
// - A qualifying transition completes on the last frame of its ramp, the frame
//   before the first that does not continue it, or on the last frame of the
//   sequence. It counts once, however far it goes on after a pause.
#pragma once

#include <cmath>
#include <cstdint>

#include "colour_measure.h"

enum TurnStatus : uint8_t { TURN_OPEN = 0, TURN_RISING = 1, TURN_FALLING = 2, TURN_COUNTED = 3 };

template <class Value>
struct Turns {
    Value a{}, e{};
    uint8_t status = TURN_OPEN;
};

struct LuminanceSignal {
    using Value = float;
    static bool continues(float a, float e, float c) { return (c - e) * (e - a) > 0; }
    static bool turns(float e, float c) { return std::fabs(c - e) >= 0.1f; }
    static uint8_t qualifies(float a, float e) {
        if (!turns(a, e) || std::fmin(a, e) >= 0.8f) return TURN_OPEN;
        return e > a ? TURN_RISING : TURN_FALLING;
    }
};

struct RedSignal {
    using Value = Chromaticity;
    static float distance_squared(const Chromaticity& p, const Chromaticity& q) {
        float du = q.u - p.u, dv = q.v - p.v;
        return du * du + dv * dv;
    }
    static bool continues(const Chromaticity& a, const Chromaticity& e, const Chromaticity& c) {
        return (c.u - e.u) * (e.u - a.u) + (c.v - e.v) * (e.v - a.v) > 0;
    }
    static bool turns(const Chromaticity& e, const Chromaticity& c) {
        return distance_squared(e, c) > 0.2f * 0.2f;
    }
    static uint8_t qualifies(const Chromaticity& a, const Chromaticity& e) {
        if (!turns(a, e) || !(a.red || e.red)) return TURN_OPEN;
        return e.red ? TURN_RISING : TURN_FALLING;
    }
};

template <class Signal>
void start_turns(Turns<typename Signal::Value>& t, const typename Signal::Value& first) {
    t.a = t.e = first;
    t.status = TURN_OPEN;
}

// Takes the next frame's value. Returns TURN_RISING or TURN_FALLING when a
// qualifying transition completed on the frame before, else TURN_OPEN.
template <class Signal>
uint8_t step_turns(Turns<typename Signal::Value>& t, const typename Signal::Value& c) {
    uint8_t completed = TURN_OPEN;
    if (Signal::continues(t.a, t.e, c)) {
        t.e = c;
    } else {
        if (t.status == TURN_RISING || t.status == TURN_FALLING) {
            completed = t.status;
            t.status = TURN_COUNTED;
        }
        if (!Signal::turns(t.e, c)) return completed;
        t.a = t.e;
        t.e = c;
        t.status = TURN_OPEN;
    }
    if (t.status == TURN_OPEN) t.status = Signal::qualifies(t.a, t.e);
    return completed;
}

// The sequence has ended: a transition still on its ramp completes now.
template <class Value>
uint8_t end_turns(Turns<Value>& t) {
    if (t.status != TURN_RISING && t.status != TURN_FALLING) return TURN_OPEN;
    uint8_t completed = t.status;
    t.status = TURN_COUNTED;
    return completed;
}
