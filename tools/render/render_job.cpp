// Which frames a render runs and keeps: the range, the stills, the jump, and
// the run of the demo that feeds them to the outputs.
#include "render_job.h"

#include <algorithm>

#include "app/demo.h"
#include "app/playback.h"
#include "backends/offscreen/offscreen.h"
#include "gl/gl.h"
#include "interrupt.h"
#include "runtime/dim_flashes.h"
#include "runtime/runtime.h"

namespace {

double milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

RenderJob::RenderJob(RenderOptions options)
    : options_(std::move(options)),
      // A --from after the last frame begins starts at the last frame, as --start does.
      first_written_(std::min(first_frame_at(options_.from_ms, options_.fps),
                              last_frame_drawn(options_.fps))),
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
    return static_cast<int32_t>(::frame_ms(frame, options_.fps));
}

// The scene times the run seeks to: the stills, or the start of the range; for
// a log alone, past the end, so the whole timeline runs without drawing.
std::vector<int32_t> RenderJob::seek_ms() const {
    if (options_.no_seek) return {};
    bool log_only = options_.log && !options_.bench && !video() && !frames();
    if (log_only) return {timeline_length_ms() + 1000};
    std::vector<int32_t> times;
    for (const auto& [frame, names] : still_names_) times.push_back(frame_ms(frame));
    if (times.empty() && first_written_ > 0) times.push_back(frame_ms(first_written_));
    return times;
}

int64_t RenderJob::expected_frames() const {
    if (last_frame_) return *last_frame_ + 1;
    return first_frame_at(timeline_length_ms(), options_.fps);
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
    config.fps = options_.fps;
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
