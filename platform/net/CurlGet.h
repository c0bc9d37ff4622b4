#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Value.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpSettings.h"

namespace platform {

// One blocking GET with libcurl, for HttpTransfer's worker thread. perform() runs on that
// thread; abort() may be called from any other and makes perform() return at once.
class CurlGet {
public:
    struct Outcome {
        bool transferred = false;  // the server answered in full (any status)
        int status = 0;
        std::string reason;        // the status line's reason phrase
        std::string error;         // why the transfer failed, when it did
        Bytes body;
    };
    // Called on the worker thread whenever the received or announced size changes.
    using Progress = std::function<void(std::uint64_t loaded, std::uint64_t total)>;

    CurlGet(HttpRequest request, HttpSettings settings, Progress progress);
    CurlGet(const CurlGet&) = delete;
    CurlGet& operator=(const CurlGet&) = delete;
    ~CurlGet();

    // The outcome, or nothing when aborted.
    std::optional<Outcome> perform();
    void abort();

private:
    struct Handles;

    bool configure(Outcome& outcome);
    bool trustExtraAuthorities(Outcome& outcome);
    std::optional<Outcome> transfer();
    // What libcurl's callbacks (in Handles) hand over; false aborts the transfer.
    bool received(const char* data, std::size_t size);
    void statusLine(std::string_view line);
    bool progressed(std::uint64_t loaded, std::uint64_t total);

    HttpRequest request_;
    HttpSettings settings_;
    Progress progress_;
    std::unique_ptr<Handles> handles_;
    std::atomic<bool> aborted_{false};
    bool bodyTooLarge_ = false;
    Outcome outcome_;
    std::uint64_t reportedLoaded_ = 0;
    std::uint64_t reportedTotal_ = 0;
};

}  // namespace platform
