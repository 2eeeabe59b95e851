// The random generator and degree trigonometry every run must reproduce exactly.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "runtime/maths_state.h"
#include "runtime/run/run_state.h"
#include "runtime/runtime.h"

namespace {

uint32_t& rnd_state() {
    return run.carried.maths.rnd;
}

uint32_t rnd_step(uint32_t& state) {
    state = static_cast<uint32_t>((uint64_t{48271} * state) % 2147483647u);
    return state;
}

}  // namespace

void rnd_reset() {
    run.carried.maths = MathsState{};
}

uint32_t rnd_position() {
    return rnd_state();
}

double rnd(double a, double b) {
    double lo = a < b ? a : b, hi = a < b ? b : a;
    uint32_t& state = rnd_state();
    uint32_t s1 = rnd_step(state);
    uint32_t s2 = rnd_step(state);
    double r = (static_cast<double>(s1 & 0x1FFFFFFCu) +
                static_cast<double>(s2 & 0x1FFFFFF8u) / 134217728.0) /
               536870912.0;
    return lo + r * (hi - lo);
}

// Most angles the scenes turn through are whole degrees (a spin counted in
// steps), and the same ones come back frame after frame: their sines and
// cosines are kept once worked out, by the same expression, so a kept value is
// the very one the library gives. A survey runs the scenes with nothing drawn,
// where this trigonometry was most of the time. Every run shares the values,
// whichever thread works one out first: each is stored whole, and is the same
// whoever stores it.
namespace {

constexpr int KEPT_DEGREES = 1 << 16;

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// std::bit_cast's, which the older compilers of the Linux and web builds lack.
uint64_t bits_of(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double double_of(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A value is kept with its bits inverted, so the zero-filled table reads as
// nothing kept (no sine or cosine has every bit set).
template <double (*Exact)(double)>
double kept(double degrees) {
    static std::atomic<uint64_t> values[KEPT_DEGREES];
    if (!(degrees >= 0 && degrees < KEPT_DEGREES)) return Exact(radians(degrees));
    const int whole = static_cast<int>(degrees);
    if (whole != degrees) return Exact(radians(degrees));
    std::atomic<uint64_t>& slot = values[static_cast<size_t>(whole)];
    if (uint64_t inverted = slot.load(std::memory_order_relaxed)) return double_of(~inverted);
    const double value = Exact(radians(degrees));
    slot.store(~bits_of(value), std::memory_order_relaxed);
    return value;
}

double exact_sin(double x) {
    return std::sin(x);
}
double exact_cos(double x) {
    return std::cos(x);
}

}  // namespace

double sin_deg(double degrees) {
    return kept<exact_sin>(degrees);
}
double cos_deg(double degrees) {
    return kept<exact_cos>(degrees);
}
