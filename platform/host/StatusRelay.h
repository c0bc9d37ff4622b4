#pragma once

#include <memory>
#include <mutex>

#include "platform/host/ExtensionHost.h"

namespace platform {

class NativeExtension;

// Inside the runtime only (used by NativeExtension): not part of its API.
// The ExtensionHost behind a context: carries reports from any thread to the event loop and
// drops every report, already posted or not, once the context has closed it.
class StatusRelay : public ExtensionHost, public std::enable_shared_from_this<StatusRelay> {
public:
    explicit StatusRelay(std::weak_ptr<NativeExtension> context) : context_(std::move(context)) {}

    void reportStatus(const std::string& code, const std::string& level) override;
    void close();

private:
    void deliver(const std::string& code, const std::string& level);
    bool isOpen() const;

    mutable std::mutex mutex_;
    bool open_ = true;
    std::weak_ptr<NativeExtension> context_;
};

}  // namespace platform
