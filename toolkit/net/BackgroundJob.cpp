/*
 * Runs the work on a thread and posts what it returns to the event loop.
 */
#include "toolkit/net/BackgroundJob.h"

#include "platform/core/EventLoop.h"

namespace halvern::net {

BackgroundJob::BackgroundJob(Work work) {
    thread_ = std::thread([work = std::move(work), cancelled = cancelled_] {
        std::function<void()> then = work();
        if (*cancelled || !then) return;
        platform::EventLoop::get().post([then = std::move(then), cancelled] {
            // Checked again because cancel may come after posting; the shared flag outlives the
            // job.
            if (!*cancelled) then();
        });
    });
}

BackgroundJob::~BackgroundJob() {
    cancel();
    if (thread_.joinable()) thread_.join();
}

}  // namespace halvern::net
