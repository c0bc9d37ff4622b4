#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/testing/FileContent.h"

namespace e2e {

// What a run of plugin-host left behind.
struct HostRun {
    int exitCode = -1;  // -1: it did not end in time
    std::string out;    // standard output
    std::string err;    // standard error

    // Standard output, line by line.
    std::vector<std::string> lines() const;
};

// Runs plugin-host with an argument vector (no shell) and no display.
HostRun runHost(const std::vector<std::string>& arguments);

// The first display object of that name in a tree dump, in child order; null when none.
nlohmann::json named(const nlohmann::json& node, const std::string& name);

using platform::testing::readFile;
using platform::testing::writeFile;

}  // namespace e2e
