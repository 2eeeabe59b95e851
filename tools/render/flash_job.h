// --flash-report: the demo run once per frame rate (60 and 85 frames/s unless
// --fps names one), as --frames runs it, every frame read back and fed to the
// flash analysis; the report and its plot are written whole or not at all.
// With --frame-hashes, each rate's run goes on past --to to the end of the
// timeline, every picture hashed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "flash_report.h"
#include "frame_hashes.h"
#include "options.h"
#include "output_file.h"

class FlashJob {
  public:
    explicit FlashJob(RenderOptions options);
    // Both files writable before the long runs.
    bool prepare(std::string& error);
    // Returns the exit status, having printed any failure.
    int run();

  private:
    RenderOptions options_;
    OutputFile report_, plot_;
    std::unique_ptr<FrameHashes> hashes_;  // with --frame-hashes
    std::string failure_;

    int analyse(FrameRate fps, RateResult& result);
    bool write(const std::vector<RateResult>& rates, std::string& error);
};

// The plot's path: the report's with .png for its extension.
std::string flash_plot_path(const std::string& report_path);
