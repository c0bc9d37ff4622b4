#include "tests/e2e/classroom_brokers/BridgedMosquittos.h"

#include <sstream>

#include "platform/core/Error.h"
#include "platform/testing/FileContent.h"

namespace classroom_e2e {
namespace {

// The example's bridge lines less those the pair sets itself (where, as whom and under
// which client id it logs in) and the TLS authority, which the loopback pair does without.
std::string exampleBridgeSettings() {
    std::istringstream lines(platform::testing::readFile(CLASSROOM_BRIDGE_EXAMPLE));
    std::string kept, line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::string key = line.substr(0, line.find(' '));
        if (key == "connection" || key == "address" || key == "remote_username" || key == "remote_password" ||
            key == "remote_clientid" || key == "bridge_cafile")
            continue;
        kept += line + "\n";
    }
    return kept;
}

}  // namespace

BridgedMosquittos::BridgedMosquittos(const ClassroomAccounts& accounts)
    : pair_({accounts.teacher, accounts.student}, CLASSROOM_ACL_FILE, exampleBridgeSettings()) {
    if (!pair_.bridgeUp()) throw platform::Error("the bridge did not come up: " + logText());
}

std::string BridgedMosquittos::address(std::size_t node) const { return pair_.broker(node).address(); }
void BridgedMosquittos::kill(std::size_t node) { pair_.broker(node).kill(); }
void BridgedMosquittos::restart(std::size_t node) { pair_.broker(node).start(); }

std::string BridgedMosquittos::logText() const {
    return "first broker:\n" + lastPart(pair_.broker(0).logText()) + "second broker:\n" + lastPart(pair_.broker(1).logText());
}

}  // namespace classroom_e2e
