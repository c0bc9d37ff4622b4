#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/BrokerAccount.h"
#include "platform/testing/MosquittoBroker.h"
#include "platform/testing/TempDir.h"

namespace platform::testing {

// Two real mosquittos bridged both ways on vemo/# (QoS 1), as two buildings' brokers of
// one school: a device on either sees what is published on the other. The second broker
// keeps the bridge, logging in to the first with a bridge account made for the run; the
// ACL is the given one plus that account's right to relay the classroom topics.
class MosquittoBridgedPair {
public:
    // `bridgeSettings`: the bridge's mosquitto.conf lines after its connection, address and
    // login (topics, protocol, restart timing). Throws Error when a broker does not come up.
    MosquittoBridgedPair(const std::vector<BrokerAccount>& accounts, const std::filesystem::path& aclFile,
                         const std::string& bridgeSettings);

    MosquittoBroker& broker(std::size_t index) { return index == 0 ? *first_ : *second_; }
    const MosquittoBroker& broker(std::size_t index) const { return index == 0 ? *first_ : *second_; }
    // Waits until the bridge is connected (the first broker logged its login). False after `limit`.
    bool bridgeUp(std::chrono::milliseconds limit = std::chrono::seconds(60)) const;

private:
    TempDir folder_;
    BrokerAccount bridge_ = BrokerAccount::withNewPassword("bridge");
    std::unique_ptr<MosquittoBroker> first_;
    std::unique_ptr<MosquittoBroker> second_;
};

}  // namespace platform::testing
