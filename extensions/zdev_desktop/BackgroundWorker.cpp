/*
 * Callers queue tasks under a mutex, and a single thread takes them out one at a time and runs
 * them. The queue, the stop flag and the starting of the thread share that mutex.
 */
#include "extensions/zdev_desktop/BackgroundWorker.h"

#include <exception>

#include "platform/core/Log.h"

namespace extensions::zdev {

// The flag is set under the lock; otherwise the worker could test it, miss the change and then
// sleep through the notification.
BackgroundWorker::~BackgroundWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void BackgroundWorker::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void BackgroundWorker::run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty()) return;  // stopping, and nothing left to do
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // Runs with the mutex released, so a long task does not block post().
        try {
            task();
        } catch (const std::exception& e) {
            platform::trace(std::string("[ZDev] background task failed: ") + e.what());
        }
    }
}

}  // namespace extensions::zdev
