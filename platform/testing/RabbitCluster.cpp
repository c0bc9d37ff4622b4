/*
 * Builds a RabbitMQ cluster out of local processes. The constructor writes the cookie and the
 * account definitions, starts an epmd, creates the nodes with those shared settings, boots them in
 * parallel as separate brokers and then joins the later ones to the first, one at a time. Each
 * step relies on what the steps before it left in folder_ or in epmdPort_, so their order is
 * fixed.
 */
#include "platform/testing/RabbitCluster.h"

#include <openssl/rand.h>

#include <exception>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/core/Error.h"
#include "platform/testing/FileContent.h"
#include "platform/testing/LoopbackPort.h"
#include "platform/testing/PasswordHash.h"
#include "platform/testing/ProcessListeners.h"

namespace platform::testing {
namespace {

// Only an epmd that ended is tried again, up to this many times in all; a timeout throws at once.
constexpr int epmdAttempts = 5;

// The cookie that lets the nodes and rabbitmqctl talk to each other: a secret of this run.
void writeCookie(const std::filesystem::path& home) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    unsigned char random[32];
    if (RAND_bytes(random, sizeof random) != 1) throw Error("no random bytes for an Erlang cookie");
    std::string cookie;
    // sizeof letters counts the closing NUL, so the divisor is 26 and the NUL cannot be picked:
    // byte 27 gives index 1, "B".
    for (unsigned char byte : random) cookie += letters[byte % (sizeof letters - 1)];
    const auto file = home / ".erlang.cookie";
    writeFile(file, cookie);
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);  // Erlang refuses a cookie others can read
}

}  // namespace

RabbitCluster::RabbitCluster(const std::vector<RabbitAccount>& accounts, const std::string& settings, std::size_t nodes) {
    writeCookie(folder_.path());
    writeDefinitions(accounts);
    startEpmd();
    const RabbitNodeShared shared{folder_.path(), epmdPort_,
                                  settings + "\nload_definitions = " + folder_.file("definitions.json").string() + "\n"};
    // Names count from 1 while indexes count from 0: node(0) is "vemo1" in folder "node1".
    for (std::size_t n = 1; n <= nodes; ++n)
        nodes_.push_back(std::make_unique<RabbitNode>("vemo" + std::to_string(n), folder_.file("node" + std::to_string(n)), shared));
    startNodes();
    const std::string first = nodes_.front()->nodeName();
    for (std::size_t n = 1; n < nodes_.size(); ++n) {
        auto& node = *nodes_[n];
        // join_cluster is refused while the RabbitMQ application runs, so it is stopped around the
        // join; the Erlang node stays up to take the commands. Stopping it also closes the MQTT
        // listener, hence the wait at the end.
        node.control({"stop_app"});
        node.control({"join_cluster", first});
        node.control({"start_app"});
        node.awaitMqtt();
    }
}

// Members go in reverse order of declaration: nodes, epmd, then the folder they use. The same
// happens to the members already built when the constructor throws.
RabbitCluster::~RabbitCluster() = default;

std::string RabbitCluster::address(std::size_t index) const {
    // at() throws std::out_of_range for an index beyond the last node.
    return "mqtt://127.0.0.1:" + std::to_string(nodes_.at(index)->mqttPort());
}

void RabbitCluster::startEpmd() {
    for (int attempt = 1;; ++attempt) {
        epmdPort_ = freeLoopbackPort();
        ChildProcess::Options guarded;
        guarded.ownProcessGroup = true;
        // Without -daemon epmd stays in the foreground, so the child watched here is the process
        // that listens.
        epmd_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/bin/epmd", "-port", std::to_string(epmdPort_), "-address", "127.0.0.1"}, guarded);
        const ListenOutcome outcome = waitUntilListening(*epmd_, epmdPort_);
        if (outcome == ListenOutcome::Listening) return;
        const std::string errors = epmd_->errors();
        epmd_.reset();
        if (outcome != ListenOutcome::Ended || attempt == epmdAttempts) throw Error("epmd did not start: " + errors);
    }
}

void RabbitCluster::writeDefinitions(const std::vector<RabbitAccount>& accounts) const {
    nlohmann::json users = nlohmann::json::array(), permissions = nlohmann::json::array(),
                   topicPermissions = nlohmann::json::array();
    for (const auto& account : accounts) {
        users.push_back({{"name", account.login.user},
                         {"password_hash", rabbitPasswordHash(account.login.password)},
                         {"hashing_algorithm", "rabbit_password_hashing_sha256"},
                         {"tags", nlohmann::json::array()}});
        permissions.push_back({{"user", account.login.user},
                               {"vhost", "/"},
                               {"configure", account.configure},
                               {"write", account.write},
                               {"read", account.read}});
        // amq.topic is the exchange the MQTT plug-in publishes through by default, so these
        // patterns are what limits MQTT clients by topic.
        topicPermissions.push_back({{"user", account.login.user},
                                    {"vhost", "/"},
                                    {"exchange", "amq.topic"},
                                    {"write", account.writeTopics},
                                    {"read", account.readTopics}});
    }
    const nlohmann::json definitions{{"users", users},
                                     {"vhosts", nlohmann::json::array({{{"name", "/"}}})},
                                     {"permissions", permissions},
                                     {"topic_permissions", topicPermissions}};
    const auto file = folder_.file("definitions.json");
    writeFile(file, definitions.dump(2));
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// The nodes boot side by side: each takes several seconds, most of it waiting.
void RabbitCluster::startNodes() {
    // One slot per node, sized before the threads start: each thread writes only its own element,
    // so no lock is needed.
    std::vector<std::exception_ptr> failures(nodes_.size());
    std::vector<std::thread> starting;
    for (std::size_t n = 0; n < nodes_.size(); ++n)
        starting.emplace_back([this, n, &failures] {
            // An exception that left the thread function would end the whole test program, so it
            // is carried over to the calling thread.
            try {
                nodes_[n]->start();
            } catch (...) {
                failures[n] = std::current_exception();
            }
        });
    // All threads are joined before any failure is rethrown, as they still use failures and
    // nodes_. If several nodes failed, the lowest index is reported.
    for (auto& thread : starting) thread.join();
    for (const auto& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

}  // namespace platform::testing
