// Writes frames on a thread of its own so drawing never waits for compression
// or a slow pipe; at most `capacity` frames wait, in order.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class BackgroundWriter {
  public:
    // A job writes one frame; it returns an empty string or what went wrong.
    using Job = std::function<std::string()>;

    explicit BackgroundWriter(size_t capacity = 4);
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Waits while the queue is full. Jobs after a failure are dropped.
    void push(Job job);
    // The first failure so far, or empty.
    std::string failure();
    // Waits for every queued job; returns the first failure, or empty.
    std::string finish();

  private:
    void work();

    size_t capacity_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    bool busy_ = false, stopping_ = false;
    std::string failure_;
    std::thread thread_;
};
