/*
 * Runs the demo once per frame rate, feeds its pictures to a flash finder and writes a report, a
 * plot and, if asked for, a list of picture hashes. prepare() comes first, as it creates the
 * outputs that write() later fills and commits. run() calls analyse() for each rate and reaches
 * write() only when every rate has succeeded. Within a rate, one callback receives pictures and
 * another closes each frame; they share failure_ and the frame bounds, which decide when the demo
 * is told to stop.
 */
#include "flash_job.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/demo.h"
#include "backends/offscreen/offscreen.h"
#include "flash_plot.h"
#include "frame_events.h"
#include "interrupt.h"
#include "png_file.h"
#include "progress.h"
#include "render_job.h"
#include "runtime/dim_flashes.h"
#include "runtime/runtime.h"
#include "scenes/screen_size.h"

namespace {

// A display up to 85 Hz draws a frame on every refresh; faster ones run at 60.
constexpr FrameRate DEFAULT_RATES[] = {{60, 1}, {85, 1}};

void say(const std::string& message) {
    std::fprintf(stderr, "afterglow-render: %s\n", message.c_str());
}

bool write_text(const std::string& path, const std::string& text, std::string& error) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                         std::fclose);
    bool written = file && std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    // Buffered bytes may fail to reach the disk only in fclose, whose result the deleter would
    // discard, so the file is closed by hand; release() prevents a second close.
    if (written) written = std::fclose(file.release()) == 0;
    if (!written) error = "cannot write " + path + ": " + std::strerror(errno);
    return written;
}

}  // namespace

std::string flash_plot_path(const std::string& report_path) {
    return std::filesystem::path(report_path).replace_extension(".png").string();
}

FlashJob::FlashJob(RenderOptions options)
    : options_(std::move(options)),
      report_(options_.flash_report),
      plot_(flash_plot_path(options_.flash_report)) {
    if (!options_.frame_hashes.empty())
        hashes_ = std::make_unique<FrameHashes>(options_.frame_hashes);
}

bool FlashJob::prepare(std::string& error) {
    return report_.create(error) && plot_.create(error) && (!hashes_ || hashes_->prepare(error));
}

int FlashJob::analyse(FrameRate fps, RateResult& result) {
    // A --from past the end is pulled back to the last frame drawn.
    const int64_t first =
        std::min(first_frame_at(options_.from_ms, fps), last_frame_drawn(fps));
    std::optional<int64_t> last;
    // The end is exclusive: at 60 frames/s a --to of 1000 ms gives first frame 60, so frame 59 is
    // the last one analysed.
    if (options_.to_ms) last = first_frame_at(*options_.to_ms, fps) - 1;
    if (last && *last < first) {
        failure_ = "no frame lies between --from and --to at this frame rate";
        return EXIT_FAILED;
    }
    result = RateResult{fps, first, {}, {}};
    FrameEventFinder finder(SCREEN_WIDTH, SCREEN_HEIGHT, fps);
    // Counts the pictures given to the finder. Scenes are collected in the other callback, so the
    // two totals are compared after the run.
    int64_t fed = 0;

    OffscreenConfig config;
    config.fps = fps;
    auto analysed = [&](int64_t frame) { return !last || frame <= *last; };
    config.on_frame = [&](int64_t frame, const uint8_t* rgb, int width, int height) {
        // After a failure or an interrupt the demo still runs until the Escape below takes effect;
        // pictures arriving in between are ignored.
        if (frame < first || !failure_.empty() || interrupted()) return;
        if (width != SCREEN_WIDTH || height != SCREEN_HEIGHT) {
            failure_ =
                "unexpected screen size " + std::to_string(width) + "x" + std::to_string(height);
            return;
        }
        // Hashing comes before the range check because it also covers pictures past --to, which
        // the finder must not see.
        if (hashes_) {
            const auto ms = static_cast<int32_t>(frame_ms(frame, fps));
            const bool dimmed = dim_flashes_on() && dim_strength_at(ms) > 0;
            hashes_->add(fps, frame, picture_hash(rgb, size_t{SCREEN_WIDTH} * SCREEN_HEIGHT * 3),
                         dimmed);
        }
        if (!analysed(frame)) return;
        finder.add_frame(rgb);
        ++fed;
    };
    offscreen_configure(config);

    const bool to_the_end = hashes_ != nullptr;
    // The total is a number of frames, hence the + 1: with 59 as the last frame it is 60, which
    // update(frame + 1) reaches on that frame.
    Progress progress(last && !to_the_end ? *last + 1 : first_frame_at(timeline_length_ms(), fps));
    auto end_of_frame = [&](const FrameRecord& record) {
        int64_t frame = offscreen_frame_index() - 1;  // the index has moved on to the next
        if (frame >= first && analysed(frame)) result.scenes.push_back(record.scene);
        progress.update(frame + 1);
        // Stops the demo through an Escape press on the upcoming frame, so run_demo() returns
        // normally and the checks after it still run. With hashes, reaching --to is no reason to
        // stop.
        if ((last && frame >= *last && !to_the_end) || interrupted() || !failure_.empty())
            offscreen_reschedule_keys({{offscreen_frame_index(), KEY_ESCAPE}});
    };
    std::vector<int32_t> seek;
    // Seeking only shortens the way to the first frame; both callbacks drop earlier frames by
    // number, with or without it.
    if (!options_.no_seek && first > 0)
        seek.push_back(static_cast<int32_t>(frame_ms(first, fps)));
    int status = run_demo(end_of_frame, seek);
    progress.finish();
    // Tested before the status, since an interrupted run can end normally through the Escape press
    // and would otherwise pass for a complete one.
    if (interrupted()) return EXIT_INTERRUPTED;
    if (status != 0) return status;  // start-up has said why
    // Each analysed picture needs a scene at the same position, so unequal totals reject the run.
    // An earlier failure is kept, being the actual cause.
    if (failure_.empty() && (fed == 0 || fed != static_cast<int64_t>(result.scenes.size())))
        failure_ = "the demo ended before --from; nothing analysed";
    if (!failure_.empty()) return EXIT_FAILED;
    result.counts = count_flashes(finder.finish(), window_frames(fps));
    return 0;
}

// The report and the plot are both written in full to temporary paths before anything is
// committed, and the chain stops at the first failure. The hashes' commit() writes and commits in
// one step, so it has to follow those two writes.
bool FlashJob::write(const std::vector<RateResult>& rates, std::string& error) {
    RgbPicture plot = flash_plot(rates);
    return write_text(report_.temporary_path(), flash_report_text(rates, options_.dim_flashes), error) &&
           write_rgb_png(plot_.temporary_path(), plot.rgb.data(), plot.width, plot.height, 1,
                         error) &&
           (!hashes_ || hashes_->commit(error)) && report_.commit(error) && plot_.commit(error);
}

int FlashJob::run() {
    watch_for_interrupt();
    std::vector<FrameRate> fps(std::begin(DEFAULT_RATES), std::end(DEFAULT_RATES));
    if (options_.fps_given) fps = {options_.fps};
    std::vector<RateResult> rates(fps.size());
    for (size_t i = 0; i < fps.size(); ++i) {
        int status = analyse(fps[i], rates[i]);
        if (status == EXIT_INTERRUPTED) {
            say("interrupted; nothing written");
            return status;
        }
        if (status != 0) {
            if (!failure_.empty()) say(failure_);
            return status;
        }
    }
    std::string error;
    if (!write(rates, error)) {
        say(error);
        return EXIT_FAILED;
    }
    std::printf("%s\nreport: %s\nplot: %s\n", flash_summary(rates).c_str(),
                options_.flash_report.c_str(), flash_plot_path(options_.flash_report).c_str());
    if (hashes_)
        std::printf("frame hashes: %s (%lld pictures)\n", options_.frame_hashes.c_str(),
                    static_cast<long long>(hashes_->count()));
    return 0;
}
