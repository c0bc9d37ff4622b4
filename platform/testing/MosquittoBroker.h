#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/BrokerAccount.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/TempDir.h"

namespace platform::testing {

// How a MosquittoBroker is set up beyond its accounts and ACL.
struct MosquittoOptions {
    bool withTls = false;
    // More lines for its configuration file (a bridge, say).
    std::string extraSettings{};
};

// A real mosquitto on a free port of 127.0.0.1, with logins from a password file that holds
// only hashes, and the given ACL file. It is known to be up only once it listens there
// itself; a port lost to another program between choosing and binding is replaced by a
// new one. stop() and start() again keep the port, for tests of a broker restart; it is
// stopped when dropped. With TLS it listens with a certificate for 127.0.0.1 from an
// authority of its own (caFile()).
class MosquittoBroker {
public:
    // Throws Error when the broker does not come up.
    MosquittoBroker(std::vector<BrokerAccount> accounts, std::filesystem::path aclFile, bool withTls = false);
    MosquittoBroker(std::vector<BrokerAccount> accounts, std::filesystem::path aclFile, MosquittoOptions options);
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
    void writeSettings() const;

    TempDir folder_;
    std::filesystem::path aclFile_;
    bool tls_;
    std::string extraSettings_;
    int port_;
    bool portKept_ = false;
    std::unique_ptr<ChildProcess> process_;
};

}  // namespace platform::testing
