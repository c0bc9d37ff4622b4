/*
 * Passes status reports from the calling thread to the context's listeners by way of the event
 * loop.
 */
#include "platform/host/StatusRelay.h"

#include "platform/core/EventLoop.h"
#include "platform/host/NativeExtension.h"
#include "platform/host/StatusReport.h"

namespace platform {

void StatusRelay::reportStatus(const std::string& code, const std::string& level) {
    if (!isOpen()) return;
    // The posted call owns the relay and copies of both strings, so they last until it runs.
    EventLoop::get().post([relay = shared_from_this(), code, level] { relay->deliver(code, level); });
}

void StatusRelay::close() {
    std::lock_guard lock(mutex_);
    open_ = false;
}

bool StatusRelay::isOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

void StatusRelay::deliver(const std::string& code, const std::string& level) {
    // Asked again because close() may have come after the report was posted.
    if (!isOpen()) return;
    auto context = context_.lock();  // held for the dispatch: a listener may drop the last owner
    if (!context) return;
    StatusReport event(code, level);
    context->dispatchEvent(event);
}

}  // namespace platform
