#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace halvern::net {

// Runs blocking work (reading a file, decoding an image) on a thread of its own; the work
// returns what to run on the event loop afterwards, which is posted there. Cancelling or
// destroying the job means the posted part never runs. Destruction waits for the thread.
class BackgroundJob {
public:
    using Work = std::function<std::function<void()>()>;

    explicit BackgroundJob(Work work);
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;
    ~BackgroundJob();

    void cancel() { *cancelled_ = true; }

private:
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
    std::thread thread_;
};

}  // namespace halvern::net
