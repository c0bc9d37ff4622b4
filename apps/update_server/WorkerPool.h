#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace update_server {

// The server's connections run on this pool. Threads are started only when every running
// one is busy, up to `maxThreads`; beyond that connections wait in order for a free thread.
// A server that a classroom barely uses thus keeps few threads, and one under a school's
// load has enough that long downloads do not hold up the quick queries.
class WorkerPool : public httplib::TaskQueue {
public:
    explicit WorkerPool(std::size_t maxThreads);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool() override;

    void enqueue(std::function<void()> job) override;
    // Runs the jobs already queued, then joins every thread.
    void shutdown() override;

    std::size_t threadCount() const;

private:
    void work();

    const std::size_t maxThreads_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    bool shuttingDown_ = false;
};

}  // namespace update_server
