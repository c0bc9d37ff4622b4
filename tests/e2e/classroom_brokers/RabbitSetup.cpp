/*
 * Registers the LessonAcrossBrokers tests to run against the RabbitMQ cluster.
 */
#include "tests/e2e/classroom_brokers/LessonAcrossBrokers.h"
#include "tests/e2e/classroom_brokers/RabbitMqCluster.h"

namespace classroom_e2e {

// The factory puts off building the cluster until it is called.
INSTANTIATE_TEST_SUITE_P(
    RabbitMq, LessonAcrossBrokers,
    ::testing::Values(BrokerSetupKind{"RabbitMqCluster",
                                      [](const ClassroomAccounts& a) -> std::unique_ptr<BrokerSetup> { return std::make_unique<RabbitMqCluster>(a); }}),
    [](const ::testing::TestParamInfo<BrokerSetupKind>& info) { return info.param.name; });

}  // namespace classroom_e2e
