/*
 * Fetches a module and then its signature over HTTP, and reports both together or the first
 * failure. Construction starts the first transfer; its completion stores the bytes and starts the
 * second through the same fetch step, so one transfer at most is pending at a time.
 */
#include "launcher/MainModuleDownload.h"

#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/net/HttpTransfer.h"

namespace launcher {

std::string MainModuleDownload::moduleUrl(const std::string& base) { return base + "/download/VEMO.so"; }

MainModuleDownload::MainModuleDownload(const std::string& base, Done done, Failed failed)
    : url_(moduleUrl(base)), done_(std::move(done)), failed_(std::move(failed)) {
    platform::trace("[Main] repair download " + url_);
    fetch(url_, [this](platform::Bytes module) {
        module_ = std::move(module);
        fetch(url_ + ".sig", [this](platform::Bytes signature) {
            done_(std::move(module_), std::string(signature.begin(), signature.end()));
        });
    });
}

MainModuleDownload::~MainModuleDownload() {
    // The callbacks hold a bare this, so a pending transfer must not outlive the object.
    if (transfer_) transfer_->cancel();
}

void MainModuleDownload::fetch(const std::string& url, std::function<void(platform::Bytes)> next) {
    // A finished transfer is dropped on the next turn, outside its own callback.
    auto retire = [this] { platform::EventLoop::get().setTimeout(0, [finished = std::move(transfer_)] {}); };
    platform::HttpTransfer::Callbacks callbacks;
    callbacks.onComplete = [retire, next = std::move(next)](const platform::HttpResponse& response) {
        // Retiring comes before next, because next may put the signature's transfer into
        // transfer_, and that one must not be retired.
        retire();
        next(response.body);
    };
    callbacks.onFailure = [this, retire, url](const platform::HttpFailure& failure) {
        retire();
        failed_(url + ": " + failure.message);
    };
    transfer_ = std::make_shared<platform::HttpTransfer>(platform::HttpRequest{url, {}}, std::move(callbacks));
}

}  // namespace launcher
