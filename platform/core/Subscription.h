#pragma once

#include <memory>

#include "platform/core/NotificationSource.h"

namespace platform {

// Owns one listener registration and removes it when it goes away, so a listener that
// captures an object cannot outlive it. Holds the dispatcher weakly: a dispatcher that is
// already gone needs no removal.
class Subscription {
public:
    Subscription() = default;
    Subscription(const std::shared_ptr<NotificationSource>& dispatcher, ListenerId id)
        : dispatcher_(dispatcher), id_(id) {}
    Subscription(Subscription&& other) noexcept { *this = std::move(other); }
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            dispatcher_ = std::move(other.dispatcher_);
            id_ = other.id_;
            other.id_ = 0;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset() {
        if (auto d = dispatcher_.lock(); d && id_ != 0) d->removeEventListener(id_);
        dispatcher_.reset();
        id_ = 0;
    }
    ListenerId id() const { return id_; }

private:
    std::weak_ptr<NotificationSource> dispatcher_;
    ListenerId id_ = 0;
};

}  // namespace platform
