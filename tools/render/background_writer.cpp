/*
 * Runs queued jobs one at a time on a worker thread. One mutex guards all shared state, and one
 * condition variable serves the worker and the waiting callers alike, hence notify_all.
 */
#include "background_writer.h"

BackgroundWriter::BackgroundWriter(size_t capacity)
    : capacity_(capacity), thread_([this] { work(); }) {}

BackgroundWriter::~BackgroundWriter() {
    {
        std::lock_guard lock(mutex_);
        // The worker looks at this only once the queue is empty, so jobs still waiting run before
        // the join returns.
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void BackgroundWriter::push(Job job) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return jobs_.size() < capacity_ || !failure_.empty(); });
    if (!failure_.empty()) return;
    jobs_.push_back(std::move(job));
    changed_.notify_all();
}

std::string BackgroundWriter::failure() {
    std::lock_guard lock(mutex_);
    return failure_;
}

std::string BackgroundWriter::finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return (jobs_.empty() && !busy_) || !failure_.empty(); });
    return failure_;
}

void BackgroundWriter::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
        if (jobs_.empty()) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        // Unlocked while the job runs, so push can go on; busy_ keeps finish waiting meanwhile.
        lock.unlock();
        std::string error = job();
        lock.lock();
        busy_ = false;
        if (!error.empty() && failure_.empty()) {
            failure_ = std::move(error);
            jobs_.clear();
        }
        changed_.notify_all();
    }
}
