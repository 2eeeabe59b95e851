#include "backends/window/swap_pacing.h"

namespace {

uint64_t ms_to_ticks(double ms) {
    return static_cast<uint64_t>(ms * SDL_GetPerformanceFrequency() / 1000.0);
}

}  // namespace

SwapPacing pacing_for_display(const SDL_DisplayMode& mode, double assumed_hz, bool every_refresh) {
    SwapPacing pacing;
    double refresh_hz = mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    if (assumed_hz > 0) refresh_hz = assumed_hz;
    pacing.rate = pacing_for_refresh(refresh_hz, 0, every_refresh);
    pacing.refresh_period_ms = 1000.0 / refresh_hz;
    pacing.frame_period_ms = 1000.0 * pacing.rate.fps.den / pacing.rate.fps.num;
    pacing.pace_swaps = SDL_GL_SetSwapInterval(1) != 0 || SDL_GL_GetSwapInterval() != 1;
    return pacing;
}

// A frame that came late is followed at once by the next, so a passing hiccup
// costs no speed; only a stall of a quarter second begins the slots afresh.
void wait_for_frame_slot(SwapPacing& pacing) {
    uint64_t freq = SDL_GetPerformanceFrequency();
    uint64_t period = ms_to_ticks(pacing.frame_period_ms);
    uint64_t now = SDL_GetPerformanceCounter();
    if (pacing.next_swap_ticks == 0 || now > pacing.next_swap_ticks + freq / 4)
        pacing.next_swap_ticks = now;
    while (now < pacing.next_swap_ticks) {
        uint64_t left_ms = (pacing.next_swap_ticks - now) * 1000 / freq;
        if (left_ms > 1) SDL_Delay(static_cast<Uint32>(left_ms - 1));
        now = SDL_GetPerformanceCounter();
    }
    pacing.next_swap_ticks += period;
}

// Thirty swaps in a row that return at once mean the driver does not wait for
// the retrace, whatever it said: from then on frames are paced on the clock.
void note_swap_duration(SwapPacing& pacing, uint64_t start) {
    if (pacing.pace_swaps) return;
    double ms = (SDL_GetPerformanceCounter() - start) * 1000.0 / SDL_GetPerformanceFrequency();
    pacing.quick_swaps = ms < pacing.refresh_period_ms * 0.25 ? pacing.quick_swaps + 1 : 0;
    if (pacing.quick_swaps >= 30) pacing.pace_swaps = true;
}

// With swaps that wait, a swap returns at the refresh that shows it. Due times
// keep a fixed grid, begun again when drawing falls a whole frame behind.
bool hold_frame(SwapPacing& pacing) {
    if (pacing.rate.refreshes_most <= 1 || pacing.pace_swaps) return false;
    uint64_t now = SDL_GetPerformanceCounter();
    uint64_t period = ms_to_ticks(pacing.frame_period_ms);
    if (pacing.next_due_ticks == 0 || now > pacing.next_due_ticks + period)
        pacing.next_due_ticks = now;
    pacing.next_due_ticks += period;
    return true;
}

// Again while the refresh after the next is still more than half a refresh
// before the next frame is due.
bool swap_again(const SwapPacing& pacing) {
    uint64_t lead = ms_to_ticks(pacing.refresh_period_ms * 1.5);
    return !pacing.pace_swaps && SDL_GetPerformanceCounter() + lead < pacing.next_due_ticks;
}
