#include "app/grid_thread.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "effects/capture.h"
#include "runtime/grid_seek.h"

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

struct GridThread {
    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false;
    bool held = false;
    int64_t hold_after = 0;  // held, the thread stops once past this frame
    bool parked = false;     // waiting, the grid run untouched
    int64_t surveyed = 0;    // the grid run's frame after the last step
    std::thread thread;
};

namespace {

// Between frames, the lock held. Parked, it leaves the grid run alone. Held,
// it neither surveys past the jump's target nor walks the later reads.
bool must_wait(const GridThread& t, const GridRun& grid) {
    if (t.held) return grid.finished || grid.frame > t.hold_after;
    return grid.finished && later_reads_done(grid.later_reads);
}

// The survey takes what the viewer's frames leave of the processors: a jump
// that waits for it leaves them all to it.
void yield_to_the_viewer() {
#ifdef __linux__
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
#endif
}

void survey_on_thread(GridThread& t, GridRun& grid, GridSurveyStart start,
                      std::unique_ptr<DemoState> state) {
    yield_to_the_viewer();
    grid_survey_begin_here(start);
    grid_begin_here(grid, std::move(state));
    std::unique_lock lock(t.mutex);
    grid.log = &survey_log();
    while (!t.stop) {
        if (must_wait(t, grid)) {
            t.parked = true;
            t.changed.notify_all();
            t.changed.wait(lock);
            t.parked = false;
            continue;
        }
        lock.unlock();
        if (grid.finished)
            grid_later_reads_step(grid, survey_log());
        else
            grid_survey_step(grid);
        lock.lock();
        t.surveyed = grid.frame;
    }
}

}  // namespace

void GridThreadEnd::operator()(GridThread* thread) const {
    {
        std::lock_guard lock(thread->mutex);
        thread->stop = true;
    }
    thread->changed.notify_all();
    thread->thread.join();
    delete thread;
}

void start_grid_thread(GridRun& grid, const DemoState& viewer) {
    grid.checkpoint_every = grid_checkpoint_every();
    // Copies write only the capture textures, whose sizes the thread, without
    // the GL context, cannot ask the driver.
    const TextureSize size{std::max(0, capture.capture_tex_w), std::max(0, capture.capture_tex_h)};
    GridSurveyStart start =
        grid_survey_start({{capture.capture_tex_1, size}, {capture.capture_tex_2, size}});
    grid.thread.reset(new GridThread);
    grid.thread->thread = std::thread(survey_on_thread, std::ref(*grid.thread), std::ref(grid),
                                      std::move(start), grid_copy_of(viewer));
}

int64_t hold_grid_thread(GridRun& grid, int64_t last) {
    GridThread& t = *grid.thread;
    std::unique_lock lock(t.mutex);
    const int64_t surveyed = t.surveyed;
    t.held = true;
    t.hold_after = last;
    t.changed.notify_all();
    t.changed.wait(lock, [&] { return t.parked && (grid.finished || grid.frame > last); });
    return surveyed;
}

void release_grid_thread(GridRun& grid) {
    {
        std::lock_guard lock(grid.thread->mutex);
        grid.thread->held = false;
    }
    grid.thread->changed.notify_all();
}
