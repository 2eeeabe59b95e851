// Brings the mix to its delivery level: a loudness target and a peak ceiling.
#pragma once

#include <vector>

struct MasterReport {
    double loudness_lufs;
    double peak_db;
    double gain_db;  // total gain applied before limiting
};

// Scales interleaved stereo to `target_lufs` and holds every sample under `ceiling_db`
// with a look-ahead limiter, repeating until the loudness settles.
MasterReport master_to(std::vector<float>& interleaved, int rate, double target_lufs,
                       double ceiling_db);
