#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/TempDir.h"

namespace update_server::testing {

// A program started with an argument vector (no shell), its standard output and error
// going to files that the test reads. Killed and reaped when dropped while still running.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& arguments, const std::filesystem::path& workingFolder = {});
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    void signal(int number) const;
    // The exit code (128 + signal when killed), or nothing when still running after `limit`.
    std::optional<int> waitForExit(std::chrono::milliseconds limit = std::chrono::seconds(30));
    std::string output() const;
    std::string errors() const;

    struct Result {
        int exitCode = -1;
        std::string output;
        std::string errors;
    };
    // Runs the program to its end (bounded).
    static Result run(const std::vector<std::string>& arguments, const std::filesystem::path& workingFolder = {});

private:
    platform::testing::TempDir streams_;
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
};

// A loopback port nothing listens on at the moment of asking.
int freeLoopbackPort();
// Retries connecting to 127.0.0.1:port until it succeeds or `limit` has passed.
bool waitUntilListening(int port, std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace update_server::testing
