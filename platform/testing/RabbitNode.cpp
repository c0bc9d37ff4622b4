/*
 * Runs one RabbitMQ node as a child process, with its ports, settings and data kept apart from a
 * system installation. The constructor prepares the folder, picks ports and enables the MQTT
 * plug-in; start() then boots the server and takes its MQTT listener as the sign that it is up.
 * The server and the command line tools get the same environment(), which is how the tools find
 * this node, its cookie and its epmd. kill() leaves folder and ports alone, so a later start()
 * resumes the same node.
 */
#include "platform/testing/RabbitNode.h"

#include <csignal>
#include <thread>

#include "platform/core/Error.h"
#include "platform/testing/FileContent.h"
#include "platform/testing/LoopbackPort.h"
#include "platform/testing/ProcessListeners.h"

namespace platform::testing {
namespace {

const std::string toolFolder = "/usr/lib/rabbitmq/bin/";  // the package's tools, without the root wrapper
// A first start can thus change its ports three times before the fourth failure throws.
constexpr int startAttempts = 4;
constexpr int toolPorts = 10;  // rabbitmqctl takes a distribution port of its own from this range
const auto startLimit = std::chrono::seconds(180);  // a loaded two-core machine

// Finds count neighbouring ports: with count 10 and first 20000 it probes 20001 to 20009, and one
// taken port discards the whole range. The ports are only checked, not reserved.
int freePortRange(int count) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int first = freeLoopbackPort();
        bool free = true;
        for (int port = first + 1; free && port < first + count; ++port) free = loopbackPortFree(port);
        if (free) return first;
    }
    throw Error("no free range of loopback ports");
}

}  // namespace

RabbitNode::RabbitNode(std::string name, std::filesystem::path folder, RabbitNodeShared shared)
    : name_(std::move(name)), folder_(std::move(folder)), shared_(std::move(shared)) {
    std::filesystem::create_directories(folder_ / "log");
    writeFile(folder_ / "rabbitmq-env.conf", "");  // the system's env file must not reach the test's nodes
    // Ports come before the settings and the tool run, since both writeSettings() and
    // environment() read them.
    choosePorts();
    writeSettings();
    // --offline edits the enabled plug-ins file without contacting a node, as none runs yet.
    runTool("rabbitmq-plugins", {"--offline", "enable", "rabbitmq_mqtt"});
}

RabbitNode::~RabbitNode() { kill(); }

// A call must be followed by writeSettings() before the server starts, or rabbitmq.conf would
// still hold the old ports while environment() passes the new ones.
void RabbitNode::choosePorts() {
    mqttPort_ = freeLoopbackPort();
    amqpPort_ = freeLoopbackPort();
    distributionPort_ = freeLoopbackPort();
    firstToolPort_ = freePortRange(toolPorts);
}

void RabbitNode::writeSettings() const {
    writeFile(folder_ / "rabbitmq.conf",
              "listeners.tcp.default = 127.0.0.1:" + std::to_string(amqpPort_) + "\n"
              "mqtt.listeners.tcp.default = 127.0.0.1:" + std::to_string(mqttPort_) + "\n"
              "log.file = " + (folder_ / "log" / "rabbit.log").string() + "\n"
              "log.console = false\n" + shared_.settings);
}

// Built anew on each call, so it follows a change of ports. HOME is the shared folder because
// Erlang looks for .erlang.cookie there.
std::vector<std::string> RabbitNode::environment() const {
    const auto path = [this](const char* name) { return (folder_ / name).string(); };
    return {"HOME=" + shared_.home.string(),
            "RABBITMQ_NODENAME=" + nodeName(),
            "RABBITMQ_BASE=" + folder_.string(),
            "RABBITMQ_MNESIA_BASE=" + path("mnesia"),
            "RABBITMQ_LOG_BASE=" + path("log"),
            "RABBITMQ_CONFIG_FILE=" + path("rabbitmq.conf"),
            "RABBITMQ_CONF_ENV_FILE=" + path("rabbitmq-env.conf"),
            "RABBITMQ_ENABLED_PLUGINS_FILE=" + path("enabled_plugins"),
            "RABBITMQ_ADVANCED_CONFIG_FILE=" + path("advanced.config"),
            "RABBITMQ_PID_FILE=" + path("rabbit.pid"),
            "RABBITMQ_NODE_IP_ADDRESS=127.0.0.1",
            "RABBITMQ_NODE_PORT=" + std::to_string(amqpPort_),
            "RABBITMQ_DIST_PORT=" + std::to_string(distributionPort_),
            "RABBITMQ_CTL_DIST_PORT_MIN=" + std::to_string(firstToolPort_),
            "RABBITMQ_CTL_DIST_PORT_MAX=" + std::to_string(firstToolPort_ + toolPorts - 1),
            // Node-to-node traffic stays on loopback too.
            "RABBITMQ_SERVER_ADDITIONAL_ERL_ARGS=-kernel inet_dist_use_interface {127,0,0,1}",
            "ERL_EPMD_ADDRESS=127.0.0.1",
            "ERL_EPMD_PORT=" + std::to_string(shared_.epmdPort)};
}

std::string RabbitNode::runTool(const std::string& tool, const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{toolFolder + tool};
    // Only rabbitmqctl is given the node to talk to: {"stop_app"} becomes "rabbitmqctl -n <node>
    // stop_app".
    if (tool == "rabbitmqctl") argv.insert(argv.end(), {"-n", nodeName()});
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ChildProcess::Options options;
    options.environment = environment();
    options.ownProcessGroup = true;
    // Tools get their own time limit, shorter than the one for a server start.
    const auto result = ChildProcess::run(argv, options, std::chrono::seconds(120));
    if (result.exitCode != 0)
        throw Error(tool + " " + (arguments.empty() ? "" : arguments.front()) + " on " + nodeName() +
                    " failed: " + result.output + result.errors);
    return result.output;
}

std::string RabbitNode::control(const std::vector<std::string>& arguments) const { return runTool("rabbitmqctl", arguments); }

// Does nothing while process_ is set. Otherwise it tries until the child listens for MQTT, and
// throws with process_ empty when it gives up, so start() may be called again.
void RabbitNode::start() {
    if (process_) return;
    for (int attempt = 1;; ++attempt) {
        writeSettings();
        ChildProcess::Options options;
        options.environment = environment();
        options.ownProcessGroup = true;
        process_ = std::make_unique<ChildProcess>(std::vector<std::string>{toolFolder + "rabbitmq-server"}, options);
        const ListenOutcome outcome = waitUntilListening(*process_, mqttPort_, startLimit);
        if (outcome == ListenOutcome::Listening) {
            portsKept_ = true;
            return;
        }
        // Read before the reset, since the output belongs to the child object.
        const std::string errors = process_->output() + process_->errors() + logText();
        process_.reset();
        // A port was taken after we chose it: a first start takes others; a node that has
        // run keeps its ports, which its cluster knows.
        if (outcome != ListenOutcome::Ended || portsKept_ || attempt == startAttempts)
            throw Error("RabbitMQ node " + nodeName() + " did not start: " + errors);
        // Reached only when a node that has not yet run ended early; the loop then writes the new
        // ports to the settings.
        choosePorts();
    }
}

void RabbitNode::awaitMqtt() const {
    // process_ is tested first because the wait dereferences it; a killed node therefore throws at
    // once.
    if (!process_ || waitUntilListening(*process_, mqttPort_, startLimit) != ListenOutcome::Listening)
        throw Error("RabbitMQ node " + nodeName() + " does not serve MQTT: " + logText());
}

void RabbitNode::kill() {
    if (!process_) return;
    process_->signal(SIGKILL);
    process_->waitForExit();
    process_.reset();
    // The Erlang machine, a grandchild, may close its listeners a moment after the script.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The child is gone, so this asks the port itself, whoever listens there. A restart binds the
    // same port and would fail while the old listener is open. After 20 seconds it returns without
    // an error.
    while (waitUntilListening(mqttPort_, std::chrono::milliseconds(0)) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

std::string RabbitNode::logText() const { return readFile(folder_ / "log" / "rabbit.log"); }

}  // namespace platform::testing
