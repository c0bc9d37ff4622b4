#include "platform/net/MqttReconnectSchedule.h"

#include <algorithm>

namespace platform {

namespace {

// Between two addresses of one round: a moment, so that a node's neighbours are not all
// tried by every device at the same instant.
constexpr std::int64_t nextAddressMs = 200;

}  // namespace

MqttReconnectSchedule::MqttReconnectSchedule(std::size_t addressCount, MqttReconnectTiming timing,
                                             std::function<double()> random)
    : count_(std::max<std::size_t>(1, addressCount)),
      timing_(timing),
      random_(std::move(random)),
      delayMs_(std::max<std::int64_t>(1, timing.minMs)) {}

std::int64_t MqttReconnectSchedule::attemptEnded(std::int64_t upMs, bool loginRefused) {
    if (upMs >= timing_.stableMs) {
        delayMs_ = std::max<std::int64_t>(1, timing_.minMs);
        failedInRound_ = 0;
    }
    address_ = (address_ + 1) % count_;
    if (++failedInRound_ < count_ && !loginRefused) return std::int64_t(random_() * nextAddressMs);
    failedInRound_ = 0;
    const std::int64_t limit = (capMs_ > 0 && !loginRefused) ? std::min(capMs_, timing_.maxMs) : timing_.maxMs;
    const std::int64_t wait = jittered(std::min(delayMs_, limit));
    // Grows to the uncapped maximum: the cap applies when a wait is taken.
    delayMs_ = std::min(delayMs_ * 2, std::max(timing_.maxMs, timing_.minMs));
    return wait;
}

std::int64_t MqttReconnectSchedule::jittered(std::int64_t ms) const {
    return ms / 2 + std::int64_t(random_() * double(ms - ms / 2));
}

}  // namespace platform
