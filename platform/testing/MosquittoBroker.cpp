/*
 * Runs a mosquitto process out of a folder of its own. The constructor puts down the password file
 * and, for TLS, the certificates, then calls start(), which writes the configuration for the
 * current port_, spawns the broker and waits until that child listens. process_ tells running from
 * stopped, and portKept_ decides whether a failed start may move to another port. kill() empties
 * process_, after which start() can bring the broker back from the same folder.
 */
#include "platform/testing/MosquittoBroker.h"

#include <pwd.h>
#include <unistd.h>

#include <csignal>

#include "platform/core/Error.h"
#include "platform/testing/FileContent.h"
#include "platform/testing/LoopbackPort.h"
#include "platform/testing/PasswordHash.h"
#include "platform/testing/ProcessListeners.h"

namespace platform::testing {

namespace {

const char* const brokerProgram = "/usr/sbin/mosquitto";
// Bounds a first start: attempts 1 to 4 may each end in a new port, the fifth failure throws.
constexpr int startAttempts = 5;

// Started as root, mosquitto would switch to its own account, which cannot read our files.
std::string currentUser() {
    // A user id without a passwd entry gives null, hence the fallback name.
    const passwd* entry = ::getpwuid(::geteuid());
    return entry != nullptr ? entry->pw_name : "mosquitto";
}

}  // namespace

MosquittoBroker::MosquittoBroker(std::vector<BrokerAccount> accounts, std::filesystem::path aclFile, bool withTls)
    : MosquittoBroker(std::move(accounts), std::move(aclFile), MosquittoOptions{withTls}) {}

// The ACL path is made absolute so that the setting does not depend on the directory mosquitto
// resolves it from. Passwords and certificates must be in place before start(), because the
// configuration names them.
MosquittoBroker::MosquittoBroker(std::vector<BrokerAccount> accounts, std::filesystem::path aclFile, MosquittoOptions options)
    : aclFile_(std::filesystem::absolute(aclFile)),
      tls_(options.withTls),
      extraSettings_(std::move(options.extraSettings)),
      port_(freeLoopbackPort()) {
    std::string passwords;
    for (const auto& account : accounts) passwords += account.user + ":" + mosquittoPasswordHash(account.password) + "\n";
    writeFile(folder_.file("passwords"), passwords);
    if (tls_) makeCertificates();
    start();
}

MosquittoBroker::~MosquittoBroker() {
    if (process_) kill();
}

// An authority and a server certificate for 127.0.0.1 signed by it, valid for two days.
void MosquittoBroker::makeCertificates() const {
    const auto file = [this](const char* name) { return folder_.file(name).string(); };
    writeFile(folder_.file("server.ext"), "subjectAltName=IP:127.0.0.1\n");
    // The order matters: the last step signs server.csr with ca.key, which the steps before it
    // make. -nodes leaves the keys unencrypted, so mosquitto can load them without a passphrase.
    const std::vector<std::vector<std::string>> steps = {
        {"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
         file("ca.key"), "-out", file("ca.crt"), "-days", "2", "-subj", "/CN=vemo test authority"},
        {"/usr/bin/openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
         file("server.key"), "-out", file("server.csr"), "-subj", "/CN=127.0.0.1"},
        {"/usr/bin/openssl", "x509", "-req", "-in", file("server.csr"), "-CA", file("ca.crt"), "-CAkey", file("ca.key"),
         "-CAcreateserial", "-out", file("server.crt"), "-days", "2", "-extfile", file("server.ext")},
    };
    for (const auto& step : steps) {
        const auto result = ChildProcess::run(step);
        if (result.exitCode != 0) throw Error("openssl failed: " + result.errors);
    }
}

void MosquittoBroker::writeSettings() const {
    std::string tlsSettings;
    if (tls_)
        tlsSettings = "cafile " + caFile().string() + "\ncertfile " + folder_.file("server.crt").string() +
                      "\nkeyfile " + folder_.file("server.key").string() + "\n";
    // The TLS lines follow the listener they apply to. extraSettings_ goes last, because a
    // "connection" line in it opens a bridge section. MosquittoBridgedPair::bridgeUp searches this
    // log for a login, so the log types matter to it.
    writeFile(folder_.file("mosquitto.conf"),
              "listener " + std::to_string(port_) + " 127.0.0.1\n" + tlsSettings +
              "user " + currentUser() + "\n"
              "allow_anonymous false\n"
              "password_file " + folder_.file("passwords").string() + "\n"
              "acl_file " + aclFile_.string() + "\n"
              "persistence false\n"
              "log_dest file " + folder_.file("broker.log").string() + "\n"
              "log_type error\nlog_type warning\nlog_type notice\nlog_type information\n" + extraSettings_);
}

void MosquittoBroker::start() {
    if (process_) return;
    for (int attempt = 1;; ++attempt) {
        writeSettings();
        ChildProcess::Options guarded;  // gone with the test, even after a crash
        guarded.ownProcessGroup = true;
        process_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{brokerProgram, "-c", folder_.file("mosquitto.conf").string()}, guarded);
        const ListenOutcome outcome = waitUntilListening(*process_, port_);
        if (outcome == ListenOutcome::Listening) {
            // Set on the first success and not cleared by kill(), so address() stays valid for
            // clients across a restart.
            portKept_ = true;
            return;
        }
        // Collected before the reset, which drops the child and its error output.
        const auto errors = process_->errors() + logText();
        process_.reset();
        // It could not bind: another program took the port after we chose it. A restart
        // must keep its port; a first start takes another.
        if (outcome != ListenOutcome::Ended || portKept_ || attempt == startAttempts)
            throw Error("mosquitto did not start on port " + std::to_string(port_) + ": " + errors);
        // The next round writes the settings again, which is how the new port reaches the broker.
        port_ = freeLoopbackPort();
    }
}

void MosquittoBroker::kill() {
    if (!process_) return;
    process_->signal(SIGKILL);
    // Waiting before the reset means the old process has ended by the time start() binds the same
    // port again.
    process_->waitForExit();
    process_.reset();
}

std::string MosquittoBroker::logText() const {
    const auto log = folder_.file("broker.log");
    // A broker that ended before opening its log leaves no file; that reads as an empty log.
    return std::filesystem::exists(log) ? readFile(log) : std::string();
}

}  // namespace platform::testing
