/*
 * Runs the demo on the offscreen back end and gathers what a test asked for. Pixels come in
 * through config.on_frame and the matching record through observe; the two callbacks meet in
 * `pending` and `fresh`, locals that both capture by reference. The other functions pick scene
 * ends out of a finished run, or stop once start-up is done.
 */
#include "demo_run.h"

#include "app/demo.h"
#include "app/startup.h"
#include "runtime/runtime.h"

DemoRun run_offscreen_demo(const DemoRunOptions& options) {
    DemoRun run;
    OffscreenConfig config;
    config.fps_num = options.fps_num;
    config.fps_den = options.fps_den;
    config.clock_origin_ms = options.clock_origin_ms;
    config.keys = options.keys;
    Screenshot pending;
    bool fresh = false;
    if (options.keep) {
        // Pixels arrive at flip, before the frame's record: hold them until then.
        config.on_frame = [&pending, &fresh](int64_t, const uint8_t* rgb, int w, int h) {
            pending =
                Screenshot{w, h, std::vector<uint8_t>(rgb, rgb + static_cast<size_t>(w) * h * 3)};
            fresh = true;
        };
    }
    offscreen_configure(config);
    rnd_reset();
    auto observe = [&](const FrameRecord& record) {
        // Taken before the push, so the index equals the record's place in run.records: the first
        // record is frame 0.
        int64_t frame = static_cast<int64_t>(run.records.size());
        run.records.push_back(record);
        // A frame run without being shown has no pixels to keep.
        if (fresh && options.keep(frame, record)) run.frames[frame] = std::move(pending);
        fresh = false;
        if (options.stop_after && options.stop_after(record))
            offscreen_reschedule_keys({{offscreen_frame_index(), KEY_ESCAPE}});
    };
    run.status = run_demo(observe, options.seek_ms, options.clamp_to_last_frame);
    return run;
}

std::map<int, int64_t> last_frames(const DemoRun& run) {
    std::map<int, int64_t> last;
    // Later records overwrite earlier ones, so a scene marked last twice keeps the higher index.
    for (size_t i = 0; i < run.records.size(); ++i)
        if (run.records[i].last) last[run.records[i].scene] = static_cast<int64_t>(i);
    return last;
}

int start_up_for_test(DemoState& state) {
    int status = open_and_load(state);
    if (status == 0) start_pass(state);
    return status;
}
