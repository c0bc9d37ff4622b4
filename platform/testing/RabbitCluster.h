#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/BrokerAccount.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/RabbitNode.h"
#include "platform/testing/TempDir.h"

namespace platform::testing {

// An account of a RabbitMQ test broker and its rights, as rabbitmqctl set_permissions and
// set_topic_permissions take them: regular expressions over the names of queues and
// exchanges it may configure, write and read, and over the routing keys (MQTT topics with
// "." for "/") it may publish and read on amq.topic; "{client_id}" stands for the MQTT
// client's id.
struct RabbitAccount {
    BrokerAccount login;
    std::string configure = ".*";
    std::string write = ".*";
    std::string read = ".*";
    std::string writeTopics = ".*";
    std::string readTopics = ".*";
};

// A RabbitMQ cluster from Debian's package on loopback ports, each node a plain process of
// the test with its own name, ports and folders, all with one Erlang cookie made for the
// run and an epmd of their own; the nodes after the first join it with
// rabbitmqctl join_cluster. The accounts are loaded at boot from a definitions file that
// holds only password hashes. Everything is stopped when it is dropped, also after a
// failed start.
class RabbitCluster {
public:
    // `settings`: rabbitmq.conf lines for every node (the MQTT plug-in's cluster settings).
    // Throws Error when the cluster does not form.
    RabbitCluster(const std::vector<RabbitAccount>& accounts, const std::string& settings, std::size_t nodes = 3);
    RabbitCluster(const RabbitCluster&) = delete;
    RabbitCluster& operator=(const RabbitCluster&) = delete;
    ~RabbitCluster();

    std::size_t size() const { return nodes_.size(); }
    RabbitNode& node(std::size_t index) { return *nodes_.at(index); }
    const RabbitNode& node(std::size_t index) const { return *nodes_.at(index); }
    std::string address(std::size_t index) const;
    // SIGKILL to the node, as when its machine fails.
    void kill(std::size_t index) { nodes_.at(index)->kill(); }
    // Starts a killed node again; it rejoins with its data. Returns once it serves MQTT.
    void restart(std::size_t index) { nodes_.at(index)->start(); }

private:
    void startEpmd();
    void writeDefinitions(const std::vector<RabbitAccount>& accounts) const;
    void startNodes();

    TempDir folder_;
    int epmdPort_ = 0;
    std::unique_ptr<ChildProcess> epmd_;  // declared before the nodes: it goes after them
    std::vector<std::unique_ptr<RabbitNode>> nodes_;
};

}  // namespace platform::testing
