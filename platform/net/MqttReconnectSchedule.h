#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace platform {

// How long an MQTT client waits between connection attempts.
struct MqttReconnectTiming {
    std::int64_t minMs = 1000;
    std::int64_t maxMs = 30000;
    // Only a connection that stayed up this long sets the wait back to minMs, so that a broker
    // that accepts and drops at once is not hammered.
    std::int64_t stableMs = 10000;
};

// Which broker address to try next, and how long to wait first. Addresses are tried in turn:
// after a failure or a lost connection the next one is tried almost at once; only after a
// whole round has failed does the client back off, doubling the wait up to a maximum. Each
// wait is jittered (between half and all of it) so that a classroom that lost its broker does
// not come back all at the same moment. Used by one thread only.
class MqttReconnectSchedule {
public:
    // random: a fraction in [0, 1) per call.
    MqttReconnectSchedule(std::size_t addressCount, MqttReconnectTiming timing, std::function<double()> random);

    // The address of the next attempt.
    std::size_t address() const { return address_; }
    // A lower maximum wait for a while (a lesson is running); 0 lifts it.
    void setCapMs(std::int64_t capMs) { capMs_ = capMs; }
    // An attempt ended after being up upMs (0: it never got in). Moves to the next address
    // and returns how long to wait before trying it. A refused login backs off at once and is
    // not held to the cap: trying again soon will not help.
    std::int64_t attemptEnded(std::int64_t upMs, bool loginRefused = false);

private:
    std::int64_t jittered(std::int64_t ms) const;

    std::size_t count_;
    MqttReconnectTiming timing_;
    std::function<double()> random_;
    std::size_t address_ = 0;
    std::size_t failedInRound_ = 0;
    std::int64_t delayMs_;
    std::int64_t capMs_ = 0;
};

}  // namespace platform
