/*
 * Runs a blocking CurlGet on a worker thread and turns its results into callbacks on the event
 * loop thread. The constructor starts the worker, which posts progress and then the outcome to a
 * shared Channel. Queued tasks hold that Channel by shared pointer, so they can still run after
 * the transfer object is gone; closed() then makes them do nothing. The two flags behind closed(),
 * cancelled and finished, are read and written on the loop thread only, so they need no lock.
 */
#include "platform/net/HttpTransfer.h"

#include <algorithm>
#include <exception>
#include <mutex>

#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/net/CurlGet.h"
#include "platform/net/HttpSettings.h"

namespace platform {

namespace {

// An exception from a user callback ends here as a log line, so the delivery code after the call
// still runs.
template <class F>
void runCallback(const char* which, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        trace(std::string("[HttpTransfer] ") + which + " callback failed: " + e.what());
    } catch (...) {
        trace(std::string("[HttpTransfer] ") + which + " callback failed");
    }
}

// Status 404 with reason "Not Found" gives "HTTP 404 Not Found"; without a reason phrase, as in
// HTTP/2, just "HTTP 404".
HttpFailure failureOf(const CurlGet::Outcome& outcome) {
    if (!outcome.transferred) return HttpFailure{outcome.error, 0};
    std::string message = "HTTP " + std::to_string(outcome.status);
    if (!outcome.reason.empty()) message += " " + outcome.reason;
    return HttpFailure{message, outcome.status};
}

}  // namespace

// What the worker thread and the loop thread share. The worker only posts; everything
// else here is touched on the loop thread alone, except the progress pair.
struct HttpTransfer::Channel {
    Callbacks callbacks;
    bool cancelled = false;
    bool finished = false;

    // Progress is coalesced: while one delivery waits in the loop's queue, newer figures
    // overwrite the pair instead of queueing more tasks.
    std::mutex progressMutex;
    std::uint64_t loaded = 0;
    std::uint64_t total = 0;
    bool progressQueued = false;

    // The figures last passed to onProgress, kept to skip repeats. shownAny lets a first report of
    // 0 of 0 through.
    std::uint64_t shownLoaded = 0;
    std::uint64_t shownTotal = 0;
    bool shownAny = false;

    bool closed() const { return cancelled || finished; }

    // Worker thread.
    void reportProgress(const std::shared_ptr<Channel>& self, std::uint64_t nowLoaded, std::uint64_t nowTotal) {
        {
            std::lock_guard lock(progressMutex);
            loaded = nowLoaded;
            total = nowTotal;
            // The waiting delivery will read the pair just stored, so nothing is lost by
            // returning.
            if (progressQueued) return;
            progressQueued = true;
        }
        EventLoop::get().post([self] { self->deliverProgress(); });
    }

    void deliverProgress() {
        std::uint64_t nowLoaded, nowTotal;
        {
            std::lock_guard lock(progressMutex);
            // Cleared under the same lock that reads the pair: a figure stored later finds the
            // flag down and queues its own delivery.
            progressQueued = false;
            nowLoaded = loaded;
            nowTotal = total;
        }
        showProgress(nowLoaded, nowTotal);
    }

    void showProgress(std::uint64_t nowLoaded, std::uint64_t nowTotal) {
        if (closed() || !callbacks.onProgress) return;
        if (shownAny && nowLoaded == shownLoaded && nowTotal == shownTotal) return;
        shownAny = true;
        shownLoaded = nowLoaded;
        shownTotal = nowTotal;
        // A copy: the callback may cancel the transfer, which drops the stored callbacks.
        const auto onProgress = callbacks.onProgress;
        runCallback("progress", [&] { onProgress(nowLoaded, nowTotal); });
    }

    void deliverOutcome(CurlGet::Outcome& outcome) {
        if (closed()) return;
        const bool success = outcome.transferred && outcome.status < 400;
        if (success) {
            // The last figure curl reported may lag behind the body it handed over.
            std::uint64_t announced;
            {
                std::lock_guard lock(progressMutex);
                announced = total;
            }
            const std::uint64_t size = outcome.body.size();
            // With 1000 announced and 1200 bytes received, this shows 1200 of 1200; an unknown
            // total stays 0.
            showProgress(size, announced == 0 ? 0 : std::max(announced, size));
            // The progress callback just run may have cancelled the transfer.
            if (closed()) return;
        }
        // Set before the callback runs, so a cancel() inside it leaves the transfer finished, not
        // cancelled. The callbacks move to a local because the one running may destroy the
        // transfer.
        finished = true;
        Callbacks last = std::move(callbacks);
        callbacks = {};
        if (success) {
            const HttpResponse response{outcome.status, std::move(outcome.body)};
            if (last.onComplete) runCallback("completion", [&] { last.onComplete(response); });
        } else {
            const HttpFailure failure = failureOf(outcome);
            if (last.onFailure) runCallback("failure", [&] { last.onFailure(failure); });
        }
    }
};

HttpTransfer::HttpTransfer(HttpRequest request, Callbacks callbacks) : channel_(std::make_shared<Channel>()) {
    channel_->callbacks = std::move(callbacks);
    const std::weak_ptr<Channel> weakChannel = channel_;
    auto onProgress = [weakChannel](std::uint64_t loaded, std::uint64_t total) {
        if (auto channel = weakChannel.lock()) channel->reportProgress(channel, loaded, total);
    };
    curl_ = std::make_unique<CurlGet>(std::move(request), HttpSettings::current(), std::move(onProgress));
    // The thread uses a raw pointer to curl_, so curl_ must exist before it starts and outlive it;
    // the join in cancel() ensures the latter.
    worker_ = std::thread([curl = curl_.get(), channel = channel_] {
        auto outcome = curl->perform();
        // An aborted transfer has no outcome, so neither completion nor failure is posted.
        if (!outcome) return;
        auto shared = std::make_shared<CurlGet::Outcome>(std::move(*outcome));
        EventLoop::get().post([channel, shared] { channel->deliverOutcome(*shared); });
    });
}

std::unique_ptr<HttpTransfer> HttpTransfer::start(HttpRequest request, Callbacks callbacks) {
    return std::make_unique<HttpTransfer>(std::move(request), std::move(callbacks));
}

HttpTransfer::~HttpTransfer() { cancel(); }

void HttpTransfer::cancel() {
    if (!channel_->finished && !channel_->cancelled) {
        channel_->cancelled = true;
        channel_->callbacks = {};
    }
    // Also reached after a normal finish, since the thread must be joined before its destruction.
    // Aborting first keeps join() from waiting out the download; a second call finds nothing to
    // join.
    if (worker_.joinable()) {
        curl_->abort();
        worker_.join();
    }
}

bool HttpTransfer::finished() const { return channel_->finished; }
bool HttpTransfer::cancelled() const { return channel_->cancelled; }

}  // namespace platform
