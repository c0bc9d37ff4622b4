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
// the port, for tests of a broker restart; it is stopped when dropped. With TLS it listens
// with a certificate for 127.0.0.1 from an authority of its own (caFile()).
class MosquittoBroker {
public:
    // Throws Error when the broker does not come up.
    MosquittoBroker(std::vector<BrokerAccount> accounts, std::filesystem::path aclFile, bool withTls = false);
    MosquittoBroker(const MosquittoBroker&) = delete;
    MosquittoBroker& operator=(const MosquittoBroker&) = delete;
    ~MosquittoBroker();

    int port() const { return port_; }
    std::string address() const { return (tls_ ? "mqtts" : "mqtt") + std::string("://127.0.0.1:") + std::to_string(port_); }
    std::filesystem::path caFile() const { return folder_.file("ca.crt"); }

    void start();
    // Kills it (SIGKILL: nothing saved, as after a crash) and waits until it has gone.
    void kill();
    bool running() const { return process_ != nullptr; }
    // What the broker logged so far.
    std::string logText() const;

private:
    void makeCertificates() const;

    TempDir folder_;
    bool tls_;
    int port_;
    std::unique_ptr<ChildProcess> process_;
};

}  // namespace platform::testing
