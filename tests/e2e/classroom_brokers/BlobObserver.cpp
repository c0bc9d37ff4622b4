/*
 * Subscribes to a classroom's blob topics and files each decoded blob's sequence number under its
 * session, in the order of arrival. The message handler is the one place that adds to arrivals_;
 * highest() and tally() read it afterwards, so they describe the moment of the call. Payloads that
 * do not decode leave no trace in the counts.
 */
#include "tests/e2e/classroom_brokers/BlobObserver.h"

#include <algorithm>
#include <set>

#include "apps/classroom/BlobMessage.h"
#include "apps/classroom/ClassroomTopics.h"

namespace classroom_e2e {

BlobObserver::BlobObserver(const std::string& address, const platform::testing::BrokerAccount& account,
                           const std::string& classroom, const std::string& clientId) {
    platform::MqttClientOptions options;
    options.addresses = {*platform::MqttAddress::parse(address)};
    options.clientId = clientId;
    options.cleanSession = false;  // what is published while its node is away waits for it
    options.username = account.user;
    options.password = account.password;
    options.reconnect.maxMs = 1000;  // back soon after its node returns
    client_ = std::make_unique<platform::MqttClient>(options);
    const std::string topics = classroom::ClassroomTopics(classroom).everyPlugin();
    client_->onConnected([this, topics] { client_->subscribe(topics, 1); });
    client_->onMessage([this](const platform::MqttMessage& received) {
        if (const auto message = classroom::BlobMessage::decode(received.payload))
            arrivals_[message->session].push_back(message->sequence);
    });
    // Started last, so both handlers are in place before the first connection.
    client_->start();
}

std::map<std::uint32_t, std::uint32_t> BlobObserver::highest() const {
    std::map<std::uint32_t, std::uint32_t> result;
    // A session enters the map together with its first number, so no list is empty and max_element
    // has something to point at.
    for (const auto& [session, sequences] : arrivals_)
        result[session] = *std::max_element(sequences.begin(), sequences.end());
    return result;
}

BlobTally BlobObserver::tally(const std::map<std::uint32_t, std::uint32_t>& sent) const {
    BlobTally tally;
    for (const auto& [session, last] : sent) {
        const auto found = arrivals_.find(session);
        // A session without arrivals is measured against this empty list: with last 5, lost grows
        // by 5.
        const std::vector<std::uint32_t> none;
        const auto& sequences = found == arrivals_.end() ? none : found->second;
        std::set<std::uint32_t> seen;
        std::uint32_t top = 0;
        for (std::uint32_t sequence : sequences) {
            // Arrivals 1, 3, 2, 3 with last 4 give one reordered (2 after 3), one duplicated (the
            // second 3, not also reordered) and one lost (4).
            if (!seen.insert(sequence).second) ++tally.duplicated;
            else if (sequence < top) ++tally.reordered;
            top = std::max(top, sequence);
        }
        tally.received += sequences.size();
        for (std::uint32_t sequence = 1; sequence <= last; ++sequence) tally.lost += seen.count(sequence) == 0 ? 1 : 0;
    }
    return tally;
}

}  // namespace classroom_e2e
