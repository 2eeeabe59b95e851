// The random generator and degree trigonometry every run must reproduce exactly.
#include <cmath>
#include <cstdint>
#include <numbers>

#include "runtime/maths_state.h"
#include "runtime/runtime.h"

namespace {

constexpr uint32_t RND_START = 4660;
uint32_t rnd_state = RND_START;

uint32_t rnd_step() {
    // The product can pass 32 bits, so it is formed in 64. From 4660 the first step gives
    // 224942860. A state of 0 would stay 0.
    rnd_state = static_cast<uint32_t>((uint64_t{48271} * rnd_state) % 2147483647u);
    return rnd_state;
}

}  // namespace

void rnd_reset() {
    rnd_state = RND_START;
}

uint32_t rnd_position() {
    return rnd_state;
}

void rnd_set_position(uint32_t position) {
    rnd_state = position;
}

double rnd(double a, double b) {
    double lo = a < b ? a : b, hi = a < b ? b : a;
    uint32_t s1 = rnd_step();
    uint32_t s2 = rnd_step();
    // The first draw gives a multiple of 4 below 2^29; the second, scaled to below 4, fills the
    // gaps between. So r is at least 0 and below 1.
    double r = (static_cast<double>(s1 & 0x1FFFFFFCu) +
                static_cast<double>(s2 & 0x1FFFFFF8u) / 134217728.0) /
               536870912.0;
    return lo + r * (hi - lo);
}

double sin_deg(double degrees) {
    return std::sin(degrees * std::numbers::pi / 180.0);
}
double cos_deg(double degrees) {
    return std::cos(degrees * std::numbers::pi / 180.0);
}
