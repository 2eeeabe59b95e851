// The outputs of a render: its video or PNG frames, its frame hashes, and what
// it reports once the run is over (scene log and benchmark).
#include "render_job.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "interrupt.h"
#include "png_file.h"
#include "scenes/screen_size.h"

namespace {

// Six padded digits, so up to frame 999999 the names sort in frame order: 42 gives
// frame000042.png.
std::string frame_file_name(int64_t frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame%06lld.png", static_cast<long long>(frame));
    return name;
}

// The music beside this program, as the demo finds it after entering its folder.
std::string music_beside_program() {
    // On failure read_symlink returns an empty path and the result is the relative data/house.ogg;
    // prepare then tests whether it exists.
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return (executable.parent_path() / "data" / "house.ogg").string();
}

void say(const std::string& message) {
    std::fprintf(stderr, "afterglow-render: %s\n", message.c_str());
}

}  // namespace

bool RenderJob::prepare(std::string& error) {
    // At 10 frames a second, --from 1.01 and --to 1.05 both lead to frame 11; last_frame_ is then
    // 10, one before the first to write.
    if (last_frame_ && *last_frame_ < first_written_) {
        error = "no frame lies between --from and --to at this frame rate";
        return false;
    }
    if (frames()) {
        std::error_code made;
        std::filesystem::create_directories(options_.frames_dir, made);
        // A throwaway file proves the folder writable before the long run.
        OutputFile probe((std::filesystem::path(options_.frames_dir) / "probe").string());
        // If the folder could not be made, create is not tried. The probe is never committed, so
        // its destructor removes the file.
        if (made || !probe.create(error)) {
            error =
                "cannot write to " + options_.frames_dir + ": " + (made ? made.message() : error);
            return false;
        }
    }
    if (hashes_ && !hashes_->prepare(error)) return false;
    if (!video()) return true;
    std::string music = music_beside_program();
    if (!std::filesystem::exists(music)) {
        error = "cannot find " + music + " (build the assets first)";
        return false;
    }
    video_file_ = std::make_unique<OutputFile>(options_.video_path);
    if (!video_file_->create(error)) return false;
    VideoEncoding encoding;
    // ffmpeg writes under the temporary name; finish_video renames the file when the encoding has
    // succeeded.
    encoding.output_path = video_file_->temporary_path();
    encoding.music_path = music;
    encoding.fps = options_.fps;
    encoding.width = SCREEN_WIDTH;
    encoding.height = SCREEN_HEIGHT;
    encoding.scale = options_.scale;
    // The music must skip what the pictures skip: at 60 frames a second a first frame of 600 gives
    // 10000 ms.
    encoding.music_offset_ms = ::frame_ms(first_written_, options_.fps);
    encoding.video_codec = options_.video_codec;
    encoding.audio_codec = options_.audio_codec;
    return ffmpeg_.start(encoding, error);
}

void RenderJob::take_frame(int64_t frame, const uint8_t* rgb, int width, int height) {
    // Brings in a failure from the background writer, so that end_of_frame sees it and ends the
    // run.
    if (failure_.empty()) failure_ = writer_.failure();
    if (frame < first_written_ || !failure_.empty() || interrupted()) return;
    if (width != SCREEN_WIDTH || height != SCREEN_HEIGHT) {
        failure_ = "unexpected screen size " + std::to_string(width) + "x" + std::to_string(height);
        return;
    }
    if (video()) {
        // The pixels are copied because the writer may use them after this call has returned; the
        // shared pointer keeps the copy alive until then.
        auto pixels = std::make_shared<std::vector<uint8_t>>(
            rgb, rgb + static_cast<size_t>(width) * height * 3);
        // Empty text means success. A write that fails after an interrupt counts as success here,
        // as finish reports the interruption itself.
        writer_.push([this, pixels]() -> std::string {
            if (ffmpeg_.write_frame(pixels->data(), pixels->size()) || interrupted()) return {};
            return "ffmpeg stopped reading frames";
        });
        ++frames_written_;
        return;
    }
    if (options_.stills.empty()) {
        write_png_frame(frame_file_name(frame), rgb, width, height);
        return;
    }
    // Several stills can share a frame: at 10 frames a second, 1.01 and 1.05 s both take frame 11,
    // which is written once under each name.
    auto wanted = still_names_.find(frame);
    if (wanted == still_names_.end()) return;
    for (const std::string& name : wanted->second) write_png_frame(name, rgb, width, height);
}

void RenderJob::write_png_frame(const std::string& name, const uint8_t* rgb, int width,
                                int height) {
    auto path = (std::filesystem::path(options_.frames_dir) / name).string();
    auto pixels =
        std::make_shared<std::vector<uint8_t>>(rgb, rgb + static_cast<size_t>(width) * height * 3);
    writer_.push([path, pixels, width, height, scale = options_.scale]() -> std::string {
        // Each step runs only if the one before succeeded, so the final name appears only for a
        // whole picture. On failure the destructor removes the temporary file.
        OutputFile file(path);
        std::string error;
        if (file.create(error) &&
            write_rgb_png(file.temporary_path(), pixels->data(), width, height, scale, error) &&
            file.commit(error))
            return {};
        return error;
    });
    ++frames_written_;
    stills_written_.push_back(name);
}

// writer_.finish() runs even when failure_ is already set, but its text is kept only if none came
// earlier.
int RenderJob::finish(int demo_status) {
    // Everything queued is on disk or in the pipe before anything is judged.
    if (std::string error = writer_.finish(); failure_.empty()) failure_ = error;
    // Tested before the rest, because an interrupt can also break off the writing or leave too few
    // frames, and would then be reported as a failure.
    if (interrupted()) {
        ffmpeg_.abort();
        if (video_file_) video_file_->discard();
        say("interrupted; the unfinished output was removed");
        return EXIT_INTERRUPTED;
    }
    if (demo_status != 0) {
        ffmpeg_.abort();
        return demo_status;  // start-up has said why
    }
    if (video()) return finish_video();
    if (frames()) return finish_frames();
    if (hashes_) return finish_hashes();
    return 0;
}

int RenderJob::finish_hashes() {
    std::string error = failure_;
    if (error.empty() && hashes_->count() == 0)
        error = "the demo ended before --from; nothing written";
    if (error.empty() && hashes_->commit(error)) return 0;
    say(error);
    return EXIT_FAILED;
}

int RenderJob::finish_video() {
    std::string error;
    if (!failure_.empty()) {
        // ffmpeg's own account of why it stopped says more than ours.
        if (ffmpeg_.finish(error)) error = failure_;
        video_file_->discard();
        say(error);
        return EXIT_FAILED;
    }
    if (frames_written_ == 0) {
        ffmpeg_.abort();
        video_file_->discard();
        say("the demo ended before --from; nothing written");
        return EXIT_FAILED;
    }
    bool encoded = ffmpeg_.finish(error);
    // finish takes its interrupted branch and cannot come back here, since the flag is never
    // cleared.
    if (interrupted()) return finish(0);  // Ctrl-C while ffmpeg was finishing
    if (!encoded || !video_file_->commit(error)) {
        video_file_->discard();
        say(error);
        return EXIT_FAILED;
    }
    return 0;
}

int RenderJob::finish_frames() {
    if (!failure_.empty()) {
        say(failure_);
        return EXIT_FAILED;
    }
    // The list is empty without --at, and then only the count below decides. With it, a still
    // beyond the demo's end was never queued and is named here.
    for (const StillRequest& still : options_.stills) {
        if (std::find(stills_written_.begin(), stills_written_.end(), still.file_name) ==
            stills_written_.end()) {
            say("the demo ended before --at " + still.file_name.substr(1, 8) + " s");
            return EXIT_FAILED;
        }
    }
    if (frames_written_ == 0) {
        say("the demo ended before --from; nothing written");
        return EXIT_FAILED;
    }
    return 0;
}

// Called after a successful finish only. The reports go to standard output, the messages of say to
// standard error.
void RenderJob::print_reports(double wall_seconds) {
    if (options_.log) print_scene_log(stdout, spans_.spans(), options_.fps);
    if (options_.log && options_.bench) std::fputc('\n', stdout);
    if (options_.bench) print_bench(stdout, spans_.spans(), first_frame_ms_, wall_seconds);
}
