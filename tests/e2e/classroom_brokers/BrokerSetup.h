#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/testing/BrokerAccount.h"

namespace classroom_e2e {

// A broker setup a classroom runs through: one broker, or several nodes that devices may
// reach at any of their addresses. Nodes are killed as when their machine fails, and
// started again.
class BrokerSetup {
public:
    virtual ~BrokerSetup() = default;
    virtual std::size_t nodes() const = 0;
    virtual std::string address(std::size_t node) const = 0;
    virtual void kill(std::size_t node) = 0;
    virtual void restart(std::size_t node) = 0;
    // What the nodes logged, for a failure's message.
    virtual std::string logText() const = 0;

    // Every node's address, the given node's first: how a device is set up to reach it.
    std::vector<std::string> addressesFrom(std::size_t node) const {
        std::vector<std::string> addresses;
        for (std::size_t n = 0; n < nodes(); ++n) addresses.push_back(address((node + n) % nodes()));
        return addresses;
    }
};

// The end of a log, enough to see why a test failed.
inline std::string lastPart(const std::string& log, std::size_t size = 6000) {
    return log.size() > size ? log.substr(log.size() - size) : log;
}

// The accounts of a classroom's teacher and its students.
struct ClassroomAccounts {
    platform::testing::BrokerAccount teacher;
    platform::testing::BrokerAccount student;
};

struct BrokerSetupKind {
    std::string name;
    std::function<std::unique_ptr<BrokerSetup>(const ClassroomAccounts&)> make;
};

// For the test's messages: the setup's name.
inline void PrintTo(const BrokerSetupKind& kind, std::ostream* out) { *out << kind.name; }

}  // namespace classroom_e2e
