#include "backends/common/refresh_pacing.h"

#include <cmath>

namespace {

// Rates kept as thousandths, so 59.94 Hz stays exact enough for a seek.
RefreshPacing every_refresh_at(double refresh_hz, int refreshes) {
    RefreshPacing pacing;
    pacing.fps = {std::llround(refresh_hz * 1000), 1000 * static_cast<int64_t>(refreshes)};
    pacing.refreshes_least = pacing.refreshes_most = refreshes;
    return pacing;
}

}  // namespace

RefreshPacing pacing_for_refresh(double refresh_hz, double uncertainty_hz, bool every_refresh) {
    if (every_refresh || refresh_hz - uncertainty_hz <= FASTEST_FRAME_PER_REFRESH_HZ)
        return every_refresh_at(refresh_hz, 1);
    const double per_frame = refresh_hz / 60;
    const int whole = static_cast<int>(std::lround(per_frame));
    const double off_whole = std::abs(refresh_hz - 60.0 * whole);
    // A measure that cannot tell the rate from k x 60 Hz gets exactly 60:
    // refresh / k would carry the measure's error into the motion's speed.
    if (off_whole <= uncertainty_hz) return every_refresh_at(60.0 * whole, whole);
    if (off_whole <= 0.02 * 60.0 * whole) return every_refresh_at(refresh_hz, whole);
    RefreshPacing pacing;
    pacing.refreshes_least = static_cast<int>(std::floor(per_frame));
    pacing.refreshes_most = pacing.refreshes_least + 1;
    return pacing;
}
