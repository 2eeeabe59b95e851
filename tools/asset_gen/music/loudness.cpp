/*
 * Measures the loudness and the peak of interleaved stereo. Each channel runs through a shelf and
 * then a high-pass filter, its squares are summed into 100 ms steps, and every four neighbouring
 * steps form a block. The block mean is then taken twice, the second time with a threshold derived
 * from the first result. Filter state is local to a call, so measurements do not affect each
 * other.
 */
#include "loudness.h"

#include <algorithm>
#include <cmath>

namespace {

// z1 and z2 carry the filter's memory from one sample to the next, so an instance serves one
// channel and must see its samples in order.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0, z2 = 0;
    double run(double x) {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two K-weighting stages, derived for any sample rate from their analogue prototypes
// (a high shelf of about +4 dB above 1.5 kHz, then a high-pass near 38 Hz).
Biquad high_shelf(int rate) {
    const double f0 = 1681.974450955533, gain_db = 3.999843853973347, q = 0.7071752369554196;
    double k = std::tan(M_PI * f0 / rate);
    double vh = std::pow(10.0, gain_db / 20.0);
    double vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad high_pass(int rate) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    double k = std::tan(M_PI * f0 / rate);
    double a0 = 1.0 + k / q + k * k;
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

double to_lufs(double mean_square) {
    return -0.691 + 10.0 * std::log10(mean_square);
}

}  // namespace

double integrated_loudness(const float* x, size_t frames, int rate) {
    // Sum of weighted squares per 100 ms step; a block is four consecutive steps.
    const size_t step = static_cast<size_t>(rate) / 10;
    // Frames after the last full step are ignored. The rate must be at least 10, or step would be
    // 0.
    std::vector<double> step_energy(frames / step, 0.0);
    for (int ch = 0; ch < 2; ++ch) {
        Biquad shelf = high_shelf(rate), hp = high_pass(rate);
        for (size_t i = 0; i < step_energy.size() * step; ++i) {
            double y = hp.run(shelf.run(x[i * 2 + ch]));
            step_energy[i / step] += y * y;
        }
    }
    std::vector<double> blocks;  // mean square, channels summed
    // Blocks start one step apart, so 10 steps give 7 blocks; input shorter than 400 ms gives none
    // and reads as silence.
    for (size_t i = 0; i + 4 <= step_energy.size(); ++i)
        blocks.push_back(
            (step_energy[i] + step_energy[i + 1] + step_energy[i + 2] + step_energy[i + 3]) /
            (4.0 * step));
    auto gated_mean = [&](double threshold_lufs) {
        double sum = 0;
        size_t n = 0;
        for (double b : blocks)
            if (b > 0 && to_lufs(b) > threshold_lufs) {
                sum += b;
                ++n;
            }
        return n ? sum / n : 0.0;
    };
    double ungated = gated_mean(-70.0);
    if (ungated <= 0) return -HUGE_VAL;
    // The second gate follows the programme: an ungated level of -14 LUFS drops blocks at or below
    // -24.
    double gated = gated_mean(to_lufs(ungated) - 10.0);
    return gated > 0 ? to_lufs(gated) : -HUGE_VAL;
}

double integrated_loudness(const std::vector<float>& interleaved, int rate) {
    return integrated_loudness(interleaved.data(), interleaved.size() / 2, rate);
}

double sample_peak_db(const std::vector<float>& interleaved) {
    float peak = 0;
    for (float v : interleaved) peak = std::max(peak, std::abs(v));
    return peak > 0 ? 20.0 * std::log10(peak) : -HUGE_VAL;
}
