/*
 * Runs the preparation and then the unpacking on one worker thread, and sends the news back as
 * tasks on the event loop. The worker holds its own copies of the paths and callbacks and does not
 * touch the job object. Both sides share one stop flag: the destructor sets it, the unpacking is
 * given it, and each queued task looks at it.
 */
#include "launcher/ArchiveUnpackerJob.h"

#include <exception>

#include "platform/core/EventLoop.h"

namespace launcher {

ArchiveUnpackerJob::ArchiveUnpackerJob(std::filesystem::path archive, std::filesystem::path documents,
                                       platform::ZipLimits limits, Callbacks callbacks,
                                       std::optional<std::uint32_t> moduleVersion) {
    platform::EventLoop& loop = platform::EventLoop::get();
    // Each callback travels inside its posted task, so the job may be destroyed while one runs.
    auto post = [&loop, stopped = stopped_](std::function<void()> task) {
        // The flag is read when the task runs, not when it is posted, so a task already in the
        // queue is silenced too.
        loop.post([stopped, task = std::move(task)] {
            if (!stopped->load()) task();
        });
    };
    worker_ = std::thread([archive = std::move(archive), documents = std::move(documents), limits,
                           callbacks = std::move(callbacks), stopped = stopped_, post, moduleVersion] {
        ArchiveUnpacker::Result result;
        try {
            if (callbacks.prepare) callbacks.prepare();
        } catch (const std::exception& e) {
            result.outcome = ArchiveUnpacker::Result::Outcome::NotSaved;
            result.reason = e.what();
            post([onDone = callbacks.onDone, result] { onDone(result); });
            return;
        }
        // Capturing by reference works because unpackFile calls this on the same thread before it
        // returns.
        auto onOpened = [&post, &callbacks] {
            if (callbacks.onOpened) post(callbacks.onOpened);
        };
        try {
            result = ArchiveUnpacker::unpackFile(archive, documents, limits, stopped.get(), onOpened, moduleVersion);
        } catch (const std::exception& e) {  // nothing may leave a worker thread
            result.outcome = ArchiveUnpacker::Result::Outcome::Failed;
            result.reason = e.what();
        }
        post([onDone = callbacks.onDone, result] { onDone(result); });
    });
}

ArchiveUnpackerJob::~ArchiveUnpackerJob() {
    // Must come before the join, which would otherwise wait for the whole unpacking. The prepare
    // callback is not given the flag, so a running one is waited for.
    stopped_->store(true);
    if (worker_.joinable()) worker_.join();
}

}  // namespace launcher
