#include "app/demo.h"

#include <algorithm>
#include <memory>

#include "app/playback.h"
#include "app/startup.h"
#include "runtime/runtime.h"
#include "runtime/seek_control.h"

namespace {

// The survey run: every frame up to the last seek time, nothing drawn.
TimelineEnd survey(DemoState& state, int32_t last_ms) {
    start_pass(state, [last_ms] { seek_survey(last_ms); });
    TimelineEnd end = run_timeline(state, {}, seek_survey_done);
    if (end == TimelineEnd::escaped) seek_abandon();
    rewind_run(state);
    return end;
}

// The clock reading of the timeline's last frame at the rate frames advance at.
int32_t last_frame_ms() {
    const FrameRate rate = seek_frame_rate();
    return static_cast<int32_t>(frame_ms(last_frame_drawn(rate), rate));
}

}  // namespace

bool begin_run(DemoState& state, std::vector<int32_t> seek_ms, bool clamp_to_last_frame) {
    if (clamp_to_last_frame)
        for (int32_t& ms : seek_ms) ms = std::min(ms, last_frame_ms());
    if (!seek_ms.empty()) {
        int32_t last_ms = *std::max_element(seek_ms.begin(), seek_ms.end());
        // Past the timeline's end nothing is shown, so nothing needs surveying.
        bool past_end = last_ms >= timeline_length_ms();
        if (!past_end && survey(state, last_ms) == TimelineEnd::escaped) return false;
    }
    start_pass(state, [&seek_ms] {
        if (!seek_ms.empty()) seek_to(seek_ms);
    });
    return true;
}

int run_demo(const FrameObserver& observer, const std::vector<int32_t>& seek_ms,
             bool clamp_to_last_frame, bool looping) {
    // Every run begins as a fresh process does: the renderer runs the demo once
    // per frame rate in one process, and only a seek's rewind resets the generator.
    rnd_reset();
    // The tables are large; keep them off the stack.
    auto state = std::make_unique<DemoState>();
    int status = open_and_load(*state);
    if (status == 0 && begin_run(*state, seek_ms, clamp_to_last_frame))
        run_playback(*start_playback(*state, looping, observer));
    end_graphics();
    return status;
}
