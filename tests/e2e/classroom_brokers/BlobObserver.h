#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/MqttClient.h"
#include "platform/testing/BrokerAccount.h"

namespace classroom_e2e {

// What a subscriber saw of the blobs of a lesson, per session: lost (a sequence number up
// to the highest sent that never came), duplicated (one that came again) and reordered
// (one that came after a higher one).
struct BlobTally {
    std::size_t received = 0;
    std::size_t lost = 0;
    std::size_t duplicated = 0;
    std::size_t reordered = 0;
};

// A plain MQTT subscriber on one node, with a kept session, that notes the session and
// sequence number of every blob published in the classroom: what the broker setup
// delivers, apart from what the devices make of it. Callbacks come on the event loop.
class BlobObserver {
public:
    BlobObserver(const std::string& address, const platform::testing::BrokerAccount& account, const std::string& classroom,
                 const std::string& clientId);
    bool connected() const { return client_->connected(); }
    // Measured against the highest sequence number of each session that `sent` gives.
    BlobTally tally(const std::map<std::uint32_t, std::uint32_t>& sent) const;
    // The highest sequence number seen in each session.
    std::map<std::uint32_t, std::uint32_t> highest() const;

private:
    std::unique_ptr<platform::MqttClient> client_;
    std::map<std::uint32_t, std::vector<std::uint32_t>> arrivals_;  // per session, in arrival order
};

}  // namespace classroom_e2e
