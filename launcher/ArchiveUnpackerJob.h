#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "launcher/ArchiveUnpacker.h"
#include "platform/io/ZipLimits.h"

namespace launcher {

// Unpacks an archive into the documents directory on a worker thread, so that the screen
// keeps drawing and input is answered meanwhile. The worker only works on files; its news
// is posted to the event loop, in order: onOpened once the archive has been read (not when
// it could not be), then onDone exactly once. Destroying the job stops the work (nothing
// of the archive is written then) and waits for the thread; no callback runs after that.
// Create and destroy it on the event loop thread; destroying it inside its own callback is
// allowed.
class ArchiveUnpackerJob {
public:
    struct Callbacks {
        // Runs first, on the worker: puts the archive in place (copy, save). An Error out
        // of it ends the job with NotSaved.
        std::function<void()> prepare;
        std::function<void()> onOpened;
        std::function<void(const ArchiveUnpacker::Result&)> onDone;
    };
    // moduleVersion: as ArchiveUnpacker::unpack's, the version of an update archive.
    ArchiveUnpackerJob(std::filesystem::path archive, std::filesystem::path documents, platform::ZipLimits limits,
                       Callbacks callbacks, std::optional<std::uint32_t> moduleVersion = std::nullopt);
    ArchiveUnpackerJob(const ArchiveUnpackerJob&) = delete;
    ArchiveUnpackerJob& operator=(const ArchiveUnpackerJob&) = delete;
    ~ArchiveUnpackerJob();

private:
    std::shared_ptr<std::atomic<bool>> stopped_ = std::make_shared<std::atomic<bool>>(false);
    std::thread worker_;
};

}  // namespace launcher
