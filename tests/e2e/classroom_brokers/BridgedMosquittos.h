#pragma once

#include "platform/testing/MosquittoBridgedPair.h"
#include "tests/e2e/classroom_brokers/BrokerSetup.h"

namespace classroom_e2e {

// Two mosquittos bridged with the example bridge settings and the example ACL.
class BridgedMosquittos : public BrokerSetup {
public:
    explicit BridgedMosquittos(const ClassroomAccounts& accounts);

    std::size_t nodes() const override { return 2; }
    std::string address(std::size_t node) const override;
    void kill(std::size_t node) override;
    void restart(std::size_t node) override;
    std::string logText() const override;

private:
    platform::testing::MosquittoBridgedPair pair_;
};

}  // namespace classroom_e2e
