#include "render_job.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/demo.h"
#include "backends/offscreen/offscreen.h"
#include "interrupt.h"
#include "app/playback.h"
#include "png_file.h"
#include "runtime/dim_flashes.h"
#include "runtime/runtime.h"

namespace {

constexpr int SCREEN_WIDTH = 640, SCREEN_HEIGHT = 480;

std::string frame_file_name(int64_t frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame%06lld.png", static_cast<long long>(frame));
    return name;
}

// The music beside this program, as the demo finds it after entering its folder.
std::string music_beside_program() {
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return (executable.parent_path() / "data" / "house.ogg").string();
}

double milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void say(const std::string& message) {
    std::fprintf(stderr, "afterglow-render: %s\n", message.c_str());
}

}  // namespace

int64_t first_frame_at(int64_t ms, FrameRate fps) {
    // floor(i * 1000 * den / num) >= ms exactly when i * 1000 * den >= ms * num.
    int64_t per_frame = 1000 * fps.den;
    return (ms * fps.num + per_frame - 1) / per_frame;
}

RenderJob::RenderJob(RenderOptions options)
    : options_(std::move(options)),
      // A --from after the last frame begins starts at the last frame, as --start does.
      first_written_(std::min(first_frame_at(options_.from_ms, options_.fps),
                              last_frame_drawn(options_.fps.num, options_.fps.den))),
      progress_(0) {
    for (const StillRequest& still : options_.stills)
        still_names_[first_frame_at(still.ms, options_.fps)].push_back(still.file_name);
    // Nothing after the last still is needed.
    if (!still_names_.empty()) last_frame_ = still_names_.rbegin()->first;
    if (options_.to_ms) {
        int64_t before_to = first_frame_at(*options_.to_ms, options_.fps) - 1;
        last_frame_ = last_frame_ ? std::min(*last_frame_, before_to) : before_to;
    }
    progress_ = Progress(expected_frames());
    if (!options_.frame_hashes.empty())
        hashes_ = std::make_unique<FrameHashes>(options_.frame_hashes);
}

int32_t RenderJob::frame_ms(int64_t frame) const {
    return static_cast<int32_t>(offscreen_frame_ms(frame, options_.fps.num, options_.fps.den));
}

// The scene times the run seeks to: the stills, or the start of the range; for
// a log alone, past the end, so the whole timeline runs without drawing.
std::vector<int32_t> RenderJob::seek_ms() const {
    if (options_.no_seek) return {};
    bool log_only = options_.log && !options_.bench && !video() && !frames();
    if (log_only) return {(end_second(timeline().back().end_b) + 1) * 1000};
    std::vector<int32_t> times;
    for (const auto& [frame, names] : still_names_) times.push_back(frame_ms(frame));
    if (times.empty() && first_written_ > 0) times.push_back(frame_ms(first_written_));
    return times;
}

int64_t RenderJob::expected_frames() const {
    if (last_frame_) return *last_frame_ + 1;
    int end_ms = end_second(timeline().back().end_b) * 1000;
    return first_frame_at(end_ms, options_.fps);
}

bool RenderJob::prepare(std::string& error) {
    if (last_frame_ && *last_frame_ < first_written_) {
        error = "no frame lies between --from and --to at this frame rate";
        return false;
    }
    if (frames()) {
        std::error_code made;
        std::filesystem::create_directories(options_.frames_dir, made);
        // A throwaway file proves the folder writable before the long run.
        OutputFile probe((std::filesystem::path(options_.frames_dir) / "probe").string());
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
    encoding.output_path = video_file_->temporary_path();
    encoding.music_path = music;
    encoding.fps_num = options_.fps.num;
    encoding.fps_den = options_.fps.den;
    encoding.width = SCREEN_WIDTH;
    encoding.height = SCREEN_HEIGHT;
    encoding.scale = options_.scale;
    encoding.music_offset_ms =
        offscreen_frame_ms(first_written_, options_.fps.num, options_.fps.den);
    encoding.video_codec = options_.video_codec;
    encoding.audio_codec = options_.audio_codec;
    return ffmpeg_.start(encoding, error);
}

// The jump a viewer would make once the frame at --jump's first time is shown:
// the pictures before it are those from the start (or from frame 0).
std::vector<ScriptedCommand> RenderJob::jump_commands() const {
    if (!options_.jump) return {};
    const int64_t at = first_frame_at(options_.jump->at_ms, options_.fps);
    const int64_t first_shown = options_.no_seek ? 0 : first_written_;
    const double by = static_cast<double>(options_.jump->to_ms - frame_ms(at));
    return {{at - first_shown + 1, {TransportKind::jump_by_ms, by}}};
}

int RenderJob::run() {
    OffscreenConfig config;
    config.fps_num = options_.fps.num;
    config.fps_den = options_.fps.den;
    // Read-back only when something is written: --bench and --log draw without it.
    if (hashes_) {
        config.on_frame = [this](int64_t frame, const uint8_t* rgb, int width, int height) {
            if (frame < first_written_ || interrupted()) return;
            unmatched_hash_ = picture_hash(rgb, static_cast<size_t>(width) * height * 3);
        };
    } else if (video() || frames()) {
        config.on_frame = [this](int64_t frame, const uint8_t* rgb, int width, int height) {
            take_frame(frame, rgb, width, height);
        };
    }
    config.commands = jump_commands();
    // A jump is worked out as the viewer's is, with the run surveyed beside it.
    if (options_.jump) playback_surveys_on_thread(true);
    offscreen_configure(config);
    watch_for_interrupt();

    auto start = Clock::now();
    previous_frame_end_ = start;
    int status = run_demo([this](const FrameRecord& record) { end_of_frame(record); }, seek_ms());
    double wall_seconds = std::chrono::duration<double>(Clock::now() - start).count();
    progress_.finish();

    int result = finish(status);
    if (result == 0) print_reports(wall_seconds);
    return result;
}

void RenderJob::take_frame(int64_t frame, const uint8_t* rgb, int width, int height) {
    if (failure_.empty()) failure_ = writer_.failure();
    if (frame < first_written_ || !failure_.empty() || interrupted()) return;
    if (width != SCREEN_WIDTH || height != SCREEN_HEIGHT) {
        failure_ = "unexpected screen size " + std::to_string(width) + "x" + std::to_string(height);
        return;
    }
    if (video()) {
        auto pixels = std::make_shared<std::vector<uint8_t>>(
            rgb, rgb + static_cast<size_t>(width) * height * 3);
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

void RenderJob::end_of_frame(const FrameRecord& record) {
    // The frame has been flipped and cleared; the index has moved on to the next.
    int64_t frame = offscreen_frame_index() - 1;
    bool timed = options_.bench && frame >= first_written_;
    double draw_ms = -1;
    if (options_.bench) {
        // Without read-back nothing waits for the renderer: wait here, as a display would.
        glFinish();
        auto now = Clock::now();
        draw_ms = milliseconds(now - previous_frame_end_);
        previous_frame_end_ = now;
        if (frame == 0) first_frame_ms_ = draw_ms;  // includes start-up: kept apart
    }
    if (unmatched_hash_) {
        // After a jump the run's frames are not the grid's in order: the
        // reading the frame drew with names it.
        const bool dimmed = dim_flashes_on() && dim_strength_at(record.drawn_ms) > 0;
        hashes_->add(options_.fps, first_frame_at(record.drawn_ms, options_.fps), *unmatched_hash_,
                     dimmed);
        unmatched_hash_.reset();
    }
    spans_.add(frame, record, timed && frame > 0 ? draw_ms : -1);
    progress_.update(frame + 1);
    bool reached_end = last_frame_ && frame >= *last_frame_;
    if (reached_end || interrupted() || !failure_.empty())
        offscreen_reschedule_keys({{offscreen_frame_index(), KEY_ESCAPE}});
}

int RenderJob::finish(int demo_status) {
    // Everything queued is on disk or in the pipe before anything is judged.
    if (std::string error = writer_.finish(); failure_.empty()) failure_ = error;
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

void RenderJob::print_reports(double wall_seconds) {
    if (options_.log) print_scene_log(stdout, spans_.spans(), options_.fps);
    if (options_.log && options_.bench) std::fputc('\n', stdout);
    if (options_.bench) print_bench(stdout, spans_.spans(), first_frame_ms_, wall_seconds);
}
