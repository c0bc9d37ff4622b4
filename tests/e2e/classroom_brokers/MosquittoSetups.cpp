/*
 * Registers the LessonAcrossBrokers tests to run against a single Mosquitto and against bridged
 * ones.
 */
#include "tests/e2e/classroom_brokers/BridgedMosquittos.h"
#include "tests/e2e/classroom_brokers/LessonAcrossBrokers.h"
#include "tests/e2e/classroom_brokers/OneMosquitto.h"

namespace classroom_e2e {

// Each value pairs a name with a factory, so no broker starts while the tests are being
// registered; the name ends the test's name.
INSTANTIATE_TEST_SUITE_P(
    Mosquitto, LessonAcrossBrokers,
    ::testing::Values(BrokerSetupKind{"OneMosquitto", [](const ClassroomAccounts& a) -> std::unique_ptr<BrokerSetup> { return std::make_unique<OneMosquitto>(a); }},
                      BrokerSetupKind{"BridgedMosquittos",
                                      [](const ClassroomAccounts& a) -> std::unique_ptr<BrokerSetup> { return std::make_unique<BridgedMosquittos>(a); }}),
    [](const ::testing::TestParamInfo<BrokerSetupKind>& info) { return info.param.name; });

}  // namespace classroom_e2e
