#include "ffmpeg_pipe.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "scene_spans.h"

namespace {

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void exec_ffmpeg(char* const* argv, int input, int messages, int report) {
    // Its own process group, so a Ctrl-C at the terminal reaches only us and
    // we decide what becomes of the unfinished file.
    setpgid(0, 0);
    dup2(input, STDIN_FILENO);
    dup2(messages, STDERR_FILENO);
    dup2(messages, STDOUT_FILENO);
    signal(SIGPIPE, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    execvp(argv[0], argv);
    int error = errno;
    [[maybe_unused]] auto written = write(report, &error, sizeof error);
    _exit(127);
}

}  // namespace

std::vector<std::string> ffmpeg_arguments(const VideoEncoding& e) {
    std::string rate = std::to_string(e.fps.num) + "/" + std::to_string(e.fps.den);
    std::string size = std::to_string(e.width) + "x" + std::to_string(e.height);
    // Nearest neighbour keeps every demo pixel a sharp block, and the same pass
    // converts to BT.709 at limited range, which the tags below declare: left to
    // itself ffmpeg would convert with BT.601 and tag nothing, and players
    // guess BT.709 for anything HD-sized.
    std::string factor = std::to_string(e.scale);
    std::string picture_filter = "scale=iw*" + factor + ":ih*" + factor +
                                 ":flags=neighbor:out_color_matrix=bt709:out_range=tv";
    // Music from where the first written frame stands on the clock. Trimmed after
    // decoding from the start: seeking in Ogg Vorbis with -ss lands milliseconds
    // off and garbles the first block. Silence follows the music, so the picture
    // sets the length.
    std::string music_filter =
        "atrim=start=" + seconds_text(e.music_offset_ms) + ",asetpts=PTS-STARTPTS,apad";
    // Video sites ask for a closed group of pictures of half a second.
    std::string gop = std::to_string(std::max<int64_t>(1, e.fps.num / (2 * e.fps.den)));
    std::string extension = std::filesystem::path(e.output_path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    bool quicktime = extension == ".mp4" || extension == ".m4v" || extension == ".mov";

    std::vector<std::string> args = {"ffmpeg",    "-hide_banner", "-nostdin",
                                     "-loglevel", "error",        "-y"};
    auto add = [&args](std::initializer_list<std::string> more) { args.insert(args.end(), more); };
    // Picture: raw frames on standard input at the exact rate.
    add({"-f", "rawvideo", "-pix_fmt", "rgb24", "-video_size", size, "-framerate", rate});
    add({"-i", "pipe:0"});
    add({"-i", e.music_path});
    add({"-map", "0:v:0", "-map", "1:a:0"});
    add({"-vf", picture_filter, "-c:v", e.video_codec, "-pix_fmt", "yuv420p"});
    add({"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range",
         "tv"});
    if (e.video_codec == "libx264") {
        // A fixed group (no extra key frames at cuts). The demo's flat, saturated
        // colours show chroma loss first: chroma gets a finer quantiser than
        // x264's own choice.
        add({"-profile:v", "high", "-crf", "16", "-chromaoffset", "-3", "-g", gop, "-keyint_min",
             gop, "-sc_threshold", "0", "-bf", "2", "-flags", "+cgop"});
    } else if (e.video_codec == "libx265") {
        add({"-crf", "18", "-g", gop, "-keyint_min", gop, "-bf", "2", "-flags", "+cgop",
             "-x265-params", "scenecut=0:log-level=error"});
        // Apple's players want HEVC in MP4 and MOV marked hvc1.
        if (quicktime) add({"-tag:v", "hvc1"});
    } else if (e.video_codec == "libvpx-vp9") {
        add({"-crf", "24", "-b:v", "0", "-row-mt", "1"});
    }
    add({"-c:a", e.audio_codec, "-af", music_filter});
    if (e.audio_codec == "aac") {
        add({"-profile:a", "aac_low", "-b:a", "320k", "-ar", "48000", "-ac", "2"});
    } else if (e.audio_codec == "libopus") {
        add({"-b:a", "256k", "-ar", "48000", "-ac", "2"});
    } else if (e.audio_codec == "libvorbis") {
        add({"-q:a", "8", "-ar", "48000", "-ac", "2"});
    }
    // The index first, so playback and upload processing can start before the end arrives.
    if (quicktime) add({"-movflags", "+faststart"});
    add({"-shortest", e.output_path});
    return args;
}

FfmpegPipe::~FfmpegPipe() {
    abort();
    if (messages_) std::fclose(messages_);
}

bool FfmpegPipe::start(const VideoEncoding& encoding, std::string& error) {
    std::vector<std::string> args = ffmpeg_arguments(encoding);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    messages_ = std::tmpfile();
    int frames[2], report[2];
    if (!messages_ || pipe2(frames, O_CLOEXEC) != 0 || pipe2(report, O_CLOEXEC) != 0) {
        error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
        return false;
    }
    // A vanished reader must show up as a failed write, not kill us.
    std::signal(SIGPIPE, SIG_IGN);
    child_ = fork();
    if (child_ == 0) exec_ffmpeg(argv.data(), frames[0], fileno(messages_), report[1]);
    close(frames[0]);
    close(report[1]);
    input_ = frames[1];
    if (child_ < 0) {
        close(report[0]);
        error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
        return false;
    }
    // The report pipe closes on a successful exec and carries errno otherwise.
    int exec_error = 0;
    ssize_t got;
    do got = read(report[0], &exec_error, sizeof exec_error);
    while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == sizeof exec_error) {
        wait_child();
        error = exec_error == ENOENT
                    ? "ffmpeg is not installed (Debian: apt-get install ffmpeg)"
                    : std::string("cannot run ffmpeg: ") + std::strerror(exec_error);
        return false;
    }
    return true;
}

bool FfmpegPipe::write_frame(const uint8_t* rgb, size_t size) {
    if (input_ < 0) return false;
    while (size > 0) {
        ssize_t written = write(input_, rgb, size);
        if (written < 0) return false;  // EPIPE: ffmpeg gave up; EINTR: we were interrupted
        rgb += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool FfmpegPipe::finish(std::string& error) {
    if (input_ >= 0) close(input_);
    input_ = -1;
    int status = wait_child();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    std::string said = last_message();
    error = "ffmpeg failed";
    if (WIFSIGNALED(status)) error += " (signal " + std::to_string(WTERMSIG(status)) + ")";
    if (!said.empty()) error += ": " + said;
    return false;
}

void FfmpegPipe::abort() {
    if (input_ >= 0) close(input_);
    input_ = -1;
    if (child_ > 0) kill(child_, SIGKILL);
    wait_child();
}

int FfmpegPipe::wait_child() {
    int status = 0;
    if (child_ <= 0) return status;
    while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    child_ = -1;
    return status;
}

std::string FfmpegPipe::last_message() const {
    if (!messages_) return {};
    std::rewind(messages_);
    std::string last, line;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, messages_)) {
        line += buffer;
        if (line.back() != '\n') continue;
        line.pop_back();
        if (!line.empty()) last = line;
        line.clear();
    }
    if (!line.empty()) last = line;
    return last;
}
