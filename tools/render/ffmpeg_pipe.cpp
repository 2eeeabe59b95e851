#include "ffmpeg_pipe.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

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
    std::string rate = std::to_string(e.fps_num) + "/" + std::to_string(e.fps_den);
    std::string size = std::to_string(e.width) + "x" + std::to_string(e.height);
    // Music from where the first written frame stands on the clock. Trimmed after
    // decoding from the start: seeking in Ogg Vorbis with -ss lands milliseconds
    // off and garbles the first block. Silence follows the music, so the picture
    // sets the length.
    std::string music_filter =
        "atrim=start=" + seconds_text(e.music_offset_ms) + ",asetpts=PTS-STARTPTS,apad";
    std::vector<std::string> args = {"ffmpeg",    "-hide_banner", "-nostdin",
                                     "-loglevel", "error",        "-y"};
    auto add = [&args](std::initializer_list<std::string> more) { args.insert(args.end(), more); };
    // Picture: raw frames on standard input at the exact rate.
    add({"-f", "rawvideo", "-pix_fmt", "rgb24", "-video_size", size, "-framerate", rate});
    add({"-i", "pipe:0"});
    add({"-i", e.music_path});
    add({"-map", "0:v:0", "-map", "1:a:0"});
    add({"-c:v", e.video_codec, "-pix_fmt", "yuv420p"});
    add({"-c:a", e.audio_codec, "-af", music_filter, "-shortest"});
    add({e.output_path});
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
