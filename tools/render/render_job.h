// One run of the demo on the offscreen back end, feeding its frames to the
// chosen output and its timeline to the scene log and benchmark.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/exit_codes.h"
#include "app/timeline.h"
#include "backends/offscreen/offscreen.h"
#include "background_writer.h"
#include "ffmpeg_pipe.h"
#include "frame_hashes.h"
#include "options.h"
#include "output_file.h"
#include "progress.h"
#include "scene_spans.h"

class RenderJob {
  public:
    explicit RenderJob(RenderOptions options);
    // Everything that can fail before the long run: outputs, ffmpeg, the music.
    bool prepare(std::string& error);
    // Runs the demo; returns the exit status, having printed any failure.
    int run();

  private:
    using Clock = std::chrono::steady_clock;

    RenderOptions options_;
    int64_t first_written_;
    std::optional<int64_t> last_frame_;                        // the run stops after it
    std::map<int64_t, std::vector<std::string>> still_names_;  // by frame index

    std::unique_ptr<OutputFile> video_file_;
    FfmpegPipe ffmpeg_;
    int64_t frames_written_ = 0;
    std::vector<std::string> stills_written_;
    std::string failure_;  // set in the middle of the run; stops it

    std::unique_ptr<FrameHashes> hashes_;  // with --frame-hashes
    std::optional<uint64_t> unmatched_hash_;  // the picture whose frame record comes next

    // Declared after ffmpeg_ so it stops writing into the pipe before that closes.
    BackgroundWriter writer_;

    SceneSpans spans_;
    Progress progress_;
    Clock::time_point previous_frame_end_;
    double first_frame_ms_ = 0;

    bool video() const { return !options_.video_path.empty(); }
    bool frames() const { return !options_.frames_dir.empty(); }
    int64_t expected_frames() const;
    int32_t frame_ms(int64_t frame) const;
    std::vector<int32_t> seek_ms() const;
    std::vector<ScriptedCommand> jump_commands() const;
    void take_frame(int64_t frame, const uint8_t* rgb, int width, int height);
    void write_png_frame(const std::string& name, const uint8_t* rgb, int width, int height);
    void end_of_frame(const FrameRecord& record);
    int finish(int demo_status);
    int finish_video();
    int finish_frames();
    int finish_hashes();
    void print_reports(double wall_seconds);
};
