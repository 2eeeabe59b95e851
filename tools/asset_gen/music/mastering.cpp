#include "mastering.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>

#include "loudness.h"

namespace {

// Gain reduction that starts `lookahead` before each peak and recovers over `release`,
// so the waveform is turned down smoothly instead of clipped.
void limit(std::vector<float>& x, int rate, float ceiling) {
    const size_t frames = x.size() / 2;
    const size_t look = static_cast<size_t>(0.003 * rate);
    const double release = std::exp(-1.0 / (0.08 * rate));
    auto need = [&](size_t i) {
        float peak = std::max(std::abs(x[2 * i]), std::abs(x[2 * i + 1]));
        return peak > ceiling ? ceiling / peak : 1.f;
    };
    // Minimum of the needed gain over the next `look` frames (monotonic queue, run backward).
    std::vector<float> ahead(frames);
    std::deque<std::pair<size_t, float>> q;
    for (size_t i = frames; i-- > 0;) {
        float n = need(i);
        while (!q.empty() && q.back().second >= n) q.pop_back();
        q.emplace_back(i, n);
        while (q.front().first > i + look) q.pop_front();
        ahead[i] = q.front().second;
    }
    // Release smoothing, then a moving average over `look` frames for the attack. Each
    // averaged value stays at or below the gain its peak needs, because every input to the
    // average already looked ahead to that peak.
    double g = 1, sum = static_cast<double>(look);
    std::vector<double> recent(look, 1.0);
    for (size_t i = 0; i < frames; ++i) {
        g = std::min<double>(ahead[i], 1 - (1 - g) * release);
        sum += g - recent[i % look];
        recent[i % look] = g;
        double gi = std::min<double>(sum / look, need(i));
        x[2 * i] = static_cast<float>(x[2 * i] * gi);
        x[2 * i + 1] = static_cast<float>(x[2 * i + 1] * gi);
    }
}

}  // namespace

MasterReport master_to(std::vector<float>& x, int rate, double target_lufs, double ceiling_db) {
    const float ceiling = static_cast<float>(std::pow(10.0, ceiling_db / 20));
    double total_gain_db = 0;
    // Limiting lowers the loudness a little, so measure again and top up; a few rounds settle.
    for (int round = 0; round < 4; ++round) {
        double lufs = integrated_loudness(x, rate);
        double gain_db = target_lufs - lufs;
        if (round > 0 && std::abs(gain_db) < 0.02) break;
        float g = static_cast<float>(std::pow(10.0, gain_db / 20));
        for (float& v : x) v *= g;
        total_gain_db += gain_db;
        limit(x, rate, ceiling);
    }
    return {integrated_loudness(x, rate), sample_peak_db(x), total_gain_db};
}
