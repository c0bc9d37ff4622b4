/*
 * Presents a single Mosquitto broker as a BrokerSetup of one node, with both classroom accounts
 * known to it.
 */
#pragma once

#include "platform/testing/MosquittoBroker.h"
#include "tests/e2e/classroom_brokers/BrokerSetup.h"

namespace classroom_e2e {

// One mosquitto with the example ACL: a school's broker.
class OneMosquitto : public BrokerSetup {
public:
    explicit OneMosquitto(const ClassroomAccounts& accounts)
        : broker_({accounts.teacher, accounts.student}, CLASSROOM_ACL_FILE) {}

    std::size_t nodes() const override { return 1; }
    // With one node there is nothing to choose, so address, kill and restart ignore the node
    // number they are given.
    std::string address(std::size_t) const override { return broker_.address(); }
    void kill(std::size_t) override { broker_.kill(); }
    void restart(std::size_t) override { broker_.start(); }
    std::string logText() const override { return lastPart(broker_.logText()); }

private:
    platform::testing::MosquittoBroker broker_;
};

}  // namespace classroom_e2e
