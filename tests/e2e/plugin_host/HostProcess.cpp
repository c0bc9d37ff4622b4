/*
 * Spawns the plugin-host binary, hands back its exit code with both output streams, and searches
 * the JSON trees it dumps.
 */
#include "HostProcess.h"

#include <sstream>

#include "platform/testing/ChildProcess.h"

namespace e2e {

std::vector<std::string> HostRun::lines() const {
    std::vector<std::string> result;
    std::istringstream in(out);
    // A trailing newline adds no empty last line, and empty output gives an empty vector.
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

HostRun runHost(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {PLUGIN_HOST_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // No display, so that the host runs headless even when the tests run on a desktop.
    const auto run = platform::testing::ChildProcess::run(argv, {.withoutDisplay = true});
    return {run.exitCode, run.output, run.errors};
}

// Checks a node before its children, depth first, so a match hides descendants of the same name. A
// node without children ends its branch with null.
nlohmann::json named(const nlohmann::json& node, const std::string& name) {
    if (node.value("name", "") == name) return node;
    for (const auto& child : node.value("children", nlohmann::json::array()))
        if (auto found = named(child, name); !found.is_null()) return found;
    return nullptr;
}

}  // namespace e2e
