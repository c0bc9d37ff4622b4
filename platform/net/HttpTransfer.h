#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/net/HttpFailure.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

namespace platform {

class CurlGet;

// One HTTP(S) GET running on a worker thread. Its callbacks run on the event loop thread
// (posted there), in order: progress any number of times, then exactly one of completion
// or failure. A status of 400 or above is a failure that carries the status. Redirects
// are followed, certificates are checked (see HttpSettings for an extra CA file).
//
// The transfer belongs to whoever holds it: cancel() or destruction stops it, and from
// then on none of its callbacks runs. Use it from the event loop thread only.
class HttpTransfer {
public:
    struct Callbacks {
        // Bytes received so far and the announced size (0 when the server did not say).
        std::function<void(std::uint64_t loaded, std::uint64_t total)> onProgress;
        std::function<void(const HttpResponse&)> onComplete;
        std::function<void(const HttpFailure&)> onFailure;
    };

    // Starts the transfer at once with the current HttpSettings.
    HttpTransfer(HttpRequest request, Callbacks callbacks);
    static std::unique_ptr<HttpTransfer> start(HttpRequest request, Callbacks callbacks);
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;
    ~HttpTransfer();

    // Stops the transfer and waits for its thread, which aborts at once. Allowed inside the
    // transfer's own callbacks; no further callback runs.
    void cancel();
    // Completion or failure has been delivered.
    bool finished() const;
    bool cancelled() const;

private:
    struct Channel;

    std::shared_ptr<Channel> channel_;
    std::unique_ptr<CurlGet> curl_;
    std::thread worker_;
};

}  // namespace platform
