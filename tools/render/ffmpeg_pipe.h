// An ffmpeg child process that reads raw RGB frames on its standard input and
// muxes them with the music into one file: scaled, converted to BT.709 YUV and
// tagged as such, with settings fit for uploading to a video site.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/frame_grid.h"
#include "scenes/screen_size.h"

struct VideoEncoding {
    std::string output_path;  // the container follows its extension
    std::string music_path;
    FrameRate fps;
    int width = SCREEN_WIDTH, height = SCREEN_HEIGHT;  // of the frames piped in
    int scale = 1;                  // each pixel becomes scale x scale in the file
    int64_t music_offset_ms = 0;    // the clock reading of the first frame written
    std::string video_codec = "libx264";
    std::string audio_codec = "aac";
};

// The argument vector, ffmpeg first; no shell ever sees it.
std::vector<std::string> ffmpeg_arguments(const VideoEncoding& encoding);

class FfmpegPipe {
  public:
    ~FfmpegPipe();
    // False with `error` set when ffmpeg cannot be started.
    bool start(const VideoEncoding& encoding, std::string& error);
    // False once ffmpeg has gone away or the write was interrupted by a signal.
    bool write_frame(const uint8_t* rgb, size_t size);
    // Closes the input and waits; false with `error` (ffmpeg's last words) on failure.
    bool finish(std::string& error);
    // Stops ffmpeg without caring for its output.
    void abort();

  private:
    pid_t child_ = -1;
    int input_ = -1;
    std::FILE* messages_ = nullptr;  // ffmpeg's standard error, read back on failure
    std::string last_message() const;
    int wait_child();
};
