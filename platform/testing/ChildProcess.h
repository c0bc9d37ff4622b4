#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/TempDir.h"

namespace platform::testing {

// How a ChildProcess is started.
struct ChildProcessOptions {
    std::filesystem::path workingFolder{};   // empty: this process's
    std::vector<std::string> environment{};  // "NAME=VALUE" entries added to, or replacing, this process's
    bool withoutDisplay = false;           // no DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER: runs headless
    std::filesystem::path standardInput{};  // empty: this process's standard input
};

// A program started with an argument vector (no shell), its standard output and error
// caught in files that the test reads. Killed and reaped when dropped while still running.
class ChildProcess {
public:
    using Options = ChildProcessOptions;

    // Throws Error when the program cannot be started.
    explicit ChildProcess(const std::vector<std::string>& arguments, const Options& options = {});
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    void signal(int number) const;
    // The process id, for looking at the running program in /proc.
    pid_t pid() const { return pid_; }
    // The exit code (128 + signal when killed), or nothing when still running after `limit`.
    std::optional<int> waitForExit(std::chrono::milliseconds limit = std::chrono::seconds(30));
    std::string output() const;
    std::string errors() const;

    struct Result {
        int exitCode = -1;  // -1: still running after the limit (it is then killed)
        std::string output;
        std::string errors;
    };
    // Runs the program to its end, for at most `limit`.
    static Result run(const std::vector<std::string>& arguments, const Options& options = {},
                      std::chrono::milliseconds limit = std::chrono::seconds(30));

private:
    TempDir streams_;
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
};

}  // namespace platform::testing
