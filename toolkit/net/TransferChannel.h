#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Value.h"

namespace platform {
class HttpTransfer;
}

namespace halvern::net {

class BackgroundJob;

// The step loader's one transfer channel: fetches an address as bytes. http(s) addresses
// go through the runtime's HTTP client; everything else is a local file, read on a worker
// thread: a "file:" URL, an absolute path, or a path under the program's base folder.
// Outcomes arrive later on the event loop; cancel() or a new start() drops the old one.
class TransferChannel {
public:
    struct Callbacks {
        std::function<void(std::uint64_t loaded, std::uint64_t total)> onProgress;
        std::function<void(platform::Bytes)> onComplete;
        std::function<void(std::string reason)> onFailure;
    };

    TransferChannel();
    TransferChannel(const TransferChannel&) = delete;
    TransferChannel& operator=(const TransferChannel&) = delete;
    ~TransferChannel();

    void start(const std::string& address, Callbacks callbacks);
    void cancel();

    static bool isHttp(const std::string& address);

private:
    void startHttp(const std::string& address, Callbacks callbacks);
    void startFile(const std::string& address, Callbacks callbacks);

    std::unique_ptr<platform::HttpTransfer> http_;
    std::unique_ptr<BackgroundJob> file_;
};

}  // namespace halvern::net
