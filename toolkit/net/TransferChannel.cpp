/*
 * Loads the bytes behind an address by one of two routes, picked by its prefix: an HTTP transfer,
 * or a background job that reads a file. start() cancels before it fills http_ or file_, so at
 * most one of them is set. The HTTP handlers empty http_ before they report, while a finished file
 * job stays in file_ until the next start() or cancel().
 */
#include "toolkit/net/TransferChannel.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/io/FileUrl.h"
#include "platform/io/StandardFolders.h"
#include "platform/net/HttpTransfer.h"
#include "toolkit/net/BackgroundJob.h"

namespace halvern::net {

namespace {

std::optional<std::filesystem::path> localPath(const std::string& address) {
    if (address.rfind("file:", 0) == 0) return platform::FileUrl::toPath(address);
    std::filesystem::path path(address);
    if (path.is_absolute()) return path;
    return platform::StandardFolders::applicationDirectory().path() / path;
}

std::optional<platform::Bytes> readWholeFile(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code overload reports a bad path as false instead of throwing; a missing file and
    // a directory both end here.
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    platform::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace

TransferChannel::TransferChannel() = default;
TransferChannel::~TransferChannel() { cancel(); }

bool TransferChannel::isHttp(const std::string& address) {
    return address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
}

void TransferChannel::start(const std::string& address, Callbacks callbacks) {
    cancel();
    if (isHttp(address)) startHttp(address, std::move(callbacks));
    else startFile(address, std::move(callbacks));
}

void TransferChannel::cancel() {
    http_.reset();
    file_.reset();
}

void TransferChannel::startHttp(const std::string& address, Callbacks callbacks) {
    platform::HttpTransfer::Callbacks http;
    http.onProgress = callbacks.onProgress;
    // A finished transfer is let go at once, so that it holds no connection open.
    http.onComplete = [this, done = callbacks.onComplete](const platform::HttpResponse& response) {
        // http_ is empty before the callback runs, so the callback may call start() and fill it
        // again; the local keeps the old transfer alive until this handler returns.
        auto finished = std::move(http_);
        done(response.body);
    };
    http.onFailure = [this, failed = callbacks.onFailure](const platform::HttpFailure& failure) {
        auto finished = std::move(http_);
        failed(failure.message);
    };
    http_ = platform::HttpTransfer::start(platform::HttpRequest{address, {}}, std::move(http));
}

void TransferChannel::startFile(const std::string& address, Callbacks callbacks) {
    // The outer function does the slow read and returns a second one that reports the outcome.
    // Both work on copies of the address and callbacks and never touch the channel.
    file_ = std::make_unique<BackgroundJob>([address, callbacks]() -> std::function<void()> {
        std::optional<platform::Bytes> bytes;
        if (auto path = localPath(address)) bytes = readWholeFile(*path);
        if (!bytes) return [failed = callbacks.onFailure] { failed("cannot read the file"); };
        return [callbacks, bytes = std::move(*bytes)]() mutable {
            auto size = static_cast<std::uint64_t>(bytes.size());
            // Progress is optional and reported once, as complete; onComplete is called untested,
            // so it must be set.
            if (callbacks.onProgress) callbacks.onProgress(size, size);
            callbacks.onComplete(std::move(bytes));
        };
    });
}

}  // namespace halvern::net
