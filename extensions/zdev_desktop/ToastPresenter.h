#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/EventLoop.h"
#include "platform/core/Subscription.h"

namespace platform {
class DrawingContainer;
class Stage;
}  // namespace platform

namespace extensions::zdev {

// Toasts on the current stage: rounded dark translucent boxes with the message in white,
// near the bottom centre, above everything else on the stage. Toasts shown while others
// are up stack upwards, the newest at the bottom, at most kMaxShown at once (the oldest
// makes room). Each goes after its duration, timed by the event loop. The layer holding
// them ("toasts") is on the stage only while a toast is up, and does not take input.
class ToastPresenter {
public:
    static constexpr std::size_t kMaxShown = 3;

    ToastPresenter() = default;
    ToastPresenter(const ToastPresenter&) = delete;
    ToastPresenter& operator=(const ToastPresenter&) = delete;
    ~ToastPresenter();  // takes every toast down

    // Milliseconds for a duration code: 1 is long (3500 ms); 0 and every other code short.
    static std::int64_t durationOf(std::int32_t code);

    // Nothing when there is no stage or the message is empty.
    void show(const std::string& message, std::int64_t durationMs);

private:
    struct Toast {
        std::uint64_t id;
        std::weak_ptr<platform::DrawingContainer> view;
        platform::TimerId timer;
    };

    std::shared_ptr<platform::DrawingContainer> layerOn(platform::Stage& stage);
    void keepLayerOnTop(platform::Stage& stage);
    void dismiss(std::uint64_t id);
    void dismissAll();
    void arrange();

    std::weak_ptr<platform::DrawingContainer> layer_;
    platform::Subscription stageAdded_;
    std::vector<Toast> toasts_;  // oldest first
    std::uint64_t nextId_ = 1;
};

}  // namespace extensions::zdev
