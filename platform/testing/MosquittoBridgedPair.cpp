#include "platform/testing/MosquittoBridgedPair.h"

#include <thread>

#include "platform/testing/FileContent.h"

namespace platform::testing {

MosquittoBridgedPair::MosquittoBridgedPair(const std::vector<BrokerAccount>& accounts, const std::filesystem::path& aclFile,
                                           const std::string& bridgeSettings) {
    const auto acl = folder_.file("acl");
    writeFile(acl, readFile(aclFile) + "\n# The bridge relays every classroom.\nuser " + bridge_.user + "\ntopic readwrite vemo/#\n");
    std::vector<BrokerAccount> withBridge = accounts;
    withBridge.push_back(bridge_);
    first_ = std::make_unique<MosquittoBroker>(withBridge, acl);
    // mosquitto needs the bridge's password in the clear to log in with it; it stays in the
    // broker's own folder, which only this user can read.
    const std::string bridge = "connection vemo-bridge\n"
                               "address 127.0.0.1:" + std::to_string(first_->port()) + "\n"
                               "remote_username " + bridge_.user + "\n"
                               "remote_password " + bridge_.password + "\n"
                               "remote_clientid vemo-bridge\n" + bridgeSettings;
    second_ = std::make_unique<MosquittoBroker>(accounts, acl, MosquittoOptions{false, bridge});
}

bool MosquittoBridgedPair::bridgeUp(std::chrono::milliseconds limit) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    const std::string login = "as vemo-bridge";  // the client id the first broker logs
    while (first_->logText().find(login) == std::string::npos) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace platform::testing
