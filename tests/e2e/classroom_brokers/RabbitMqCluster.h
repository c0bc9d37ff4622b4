#pragma once

#include "platform/testing/RabbitCluster.h"
#include "tests/e2e/classroom_brokers/BrokerSetup.h"

namespace classroom_e2e {

// A three-node RabbitMQ cluster with the example's settings (quorum queues) and rights.
class RabbitMqCluster : public BrokerSetup {
public:
    explicit RabbitMqCluster(const ClassroomAccounts& accounts);

    std::size_t nodes() const override { return cluster_.size(); }
    std::string address(std::size_t node) const override { return cluster_.address(node); }
    void kill(std::size_t node) override { cluster_.kill(node); }
    void restart(std::size_t node) override { cluster_.restart(node); }
    std::string logText() const override;

private:
    platform::testing::RabbitCluster cluster_;
};

}  // namespace classroom_e2e
