#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/ChildProcess.h"

namespace platform::testing {

// What the nodes of one RabbitMQ cluster share: the folder holding the Erlang cookie (their
// HOME), the port of their own epmd, and the broker settings every node starts with.
struct RabbitNodeShared {
    std::filesystem::path home;
    int epmdPort = 0;
    std::string settings;  // rabbitmq.conf lines, without the listeners
};

// One RabbitMQ node from Debian's package, run as a plain process of the test (never the
// system service): its own node name, loopback ports, data and log folders, and the MQTT
// plug-in enabled offline. It counts as up once its MQTT listener is its own.
class RabbitNode {
public:
    // Prepares the node in `folder`; start() runs it. Throws Error when the plug-in cannot be enabled.
    RabbitNode(std::string name, std::filesystem::path folder, RabbitNodeShared shared);
    RabbitNode(const RabbitNode&) = delete;
    RabbitNode& operator=(const RabbitNode&) = delete;
    ~RabbitNode();

    // Starts it and waits until it serves MQTT; a first start that loses a port to another
    // program takes new ones. A node killed before starts again with its data and ports,
    // and so rejoins its cluster. Throws Error when it does not come up.
    void start();
    // SIGKILL to all its processes, as when its machine fails; waits until they are gone.
    void kill();
    bool running() const { return process_ != nullptr; }

    std::string nodeName() const { return name_ + "@localhost"; }
    int mqttPort() const { return mqttPort_; }
    // Runs rabbitmqctl against this node; its output. Throws Error when it fails.
    std::string control(const std::vector<std::string>& arguments) const;
    // Waits until the node serves MQTT again (after start_app). Throws Error if it does not.
    void awaitMqtt() const;
    std::string logText() const;

private:
    void choosePorts();
    void writeSettings() const;
    std::vector<std::string> environment() const;
    std::string runTool(const std::string& tool, const std::vector<std::string>& arguments) const;

    std::string name_;
    std::filesystem::path folder_;
    RabbitNodeShared shared_;
    int mqttPort_ = 0;
    int amqpPort_ = 0;
    int distributionPort_ = 0;
    int firstToolPort_ = 0;
    bool portsKept_ = false;
    std::unique_ptr<ChildProcess> process_;
};

}  // namespace platform::testing
