#pragma once

#include <filesystem>
#include <string>
#include <vector>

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

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& text);

}  // namespace e2e
