/*
 * Runs queued jobs in the order they arrive, on threads started on demand and kept until shutdown.
 * enqueue() adds a job and may start a thread in work(), which sleeps until there is a job or the
 * shutdown flag is set. One mutex guards the queue, the thread list, the idle count and the flag.
 */
#include "WorkerPool.h"

#include <algorithm>

namespace update_server {

WorkerPool::WorkerPool(std::size_t maxThreads) : maxThreads_(std::max<std::size_t>(1, maxThreads)) {}

WorkerPool::~WorkerPool() { shutdown(); }

void WorkerPool::enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        // Idle threads take the queued jobs first; a new thread only for what they cannot.
        if (jobs_.size() > idle_ && threads_.size() < maxThreads_) threads_.emplace_back([this] { work(); });
    }
    wake_.notify_one();
}

void WorkerPool::shutdown() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        shuttingDown_ = true;
        // Joined outside the lock, which the workers need to finish. The emptied list leaves a
        // second call, as from the destructor, nothing to join.
        threads.swap(threads_);
    }
    wake_.notify_all();
    for (auto& thread : threads) thread.join();
}

std::size_t WorkerPool::threadCount() const {
    std::lock_guard lock(mutex_);
    return threads_.size();
}

void WorkerPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        wake_.wait(lock, [this] { return !jobs_.empty() || shuttingDown_; });
        --idle_;
        if (jobs_.empty()) return;  // shutting down with nothing left
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        // Runs without the lock, so that other threads can queue and take jobs meanwhile.
        job();
        lock.lock();
    }
}

}  // namespace update_server
