#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace launcher_tests {

// A program started with an argument vector (no shell), its output sent to a file.
class ChildProcess {
public:
    // extraEnvironment: "NAME=VALUE" entries added to (or replacing those of) this process's.
    ChildProcess(const std::vector<std::string>& argv, const std::string& outputFile,
                 const std::vector<std::string>& extraEnvironment = {});
    ~ChildProcess();  // ends it with SIGTERM and waits when still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The exit code once it ends within the timeout (-1 when ended by a signal).
    std::optional<int> wait(std::chrono::milliseconds timeout);
    void terminate();

private:
    int pid_ = -1;
    std::optional<int> exitCode_;
};

// A TCP port on 127.0.0.1 that nothing listens on at the moment.
int freeLoopbackPort();
// Tries to connect until something listens on the port, for at most the timeout.
bool waitForListener(int port, std::chrono::milliseconds timeout);

}  // namespace launcher_tests
