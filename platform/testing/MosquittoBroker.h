#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/ChildProcess.h"
#include "platform/testing/TempDir.h"

namespace platform::testing {

// An account of the broker's password file.
struct BrokerAccount {
    std::string user;
    std::string password;
};

// A real mosquitto on a free port of 127.0.0.1, with logins from a generated password
// file (hashed by mosquitto_passwd) and the given ACL file. stop() and start() again keep
// the port, for tests of a broker restart; it is stopped when dropped.
class MosquittoBroker {
public:
    // Throws Error when the broker does not come up.
    MosquittoBroker(std::vector<BrokerAccount> accounts, std::filesystem::path aclFile);
    MosquittoBroker(const MosquittoBroker&) = delete;
    MosquittoBroker& operator=(const MosquittoBroker&) = delete;
    ~MosquittoBroker();

    int port() const { return port_; }
    std::string address() const { return "mqtt://127.0.0.1:" + std::to_string(port_); }

    void start();
    // Kills it (SIGKILL: nothing saved, as after a crash) and waits until it has gone.
    void kill();
    bool running() const { return process_ != nullptr; }
    // What the broker logged so far.
    std::string logText() const;

private:
    TempDir folder_;
    int port_;
    std::unique_ptr<ChildProcess> process_;
};

}  // namespace platform::testing
