/*
 * Starts a program with posix_spawn, its output and errors appended to one file, and follows it by
 * polling waitpid until its exit code is known. The stored exit code is the state the methods
 * share: while it is empty the child has not been collected, so it may still be signalled and
 * waited for; once set, both stop touching the process id. Two helpers serve programs that listen
 * on a port: one has the system pick a free port, the other connects until something accepts.
 */
#include "tests/e2e/launcher/ChildProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <thread>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace launcher_tests {
namespace {

// Copies this process's environment without the entries that extra names, then appends extra, so
// no name of extra stands there twice.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // The "=" belongs to the compared prefix: an extra "PATH=/x" replaces "PATH=/bin" but
        // leaves "PATHS=1" alone.
        for (const auto& x : extra) replaced = replaced || x.rfind(name + "=", 0) == 0;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// The pointers lead into the given strings, which must outlive the result and stay unchanged. The
// closing null marks the end of the list for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& t : texts) result.push_back(t.data());
    result.push_back(nullptr);
    return result;
}

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& outputFile,
                           const std::vector<std::string>& extraEnvironment) {
    // posix_spawn takes non-const char pointers, so it gets local copies, which live until the
    // call returns.
    std::vector<std::string> args = argv;
    std::vector<std::string> env = environmentWith(extraEnvironment);
    auto argp = pointers(args);
    auto envp = pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Append mode keeps what the file already holds, so runs that share a file add to it.
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Must follow the open: descriptor 2 becomes a copy of 1 as it is at that moment, which is now
    // the file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The program is not looked up on PATH, so argv[0] has to be a path, and argv must not be
    // empty. Errors come back as the return value, not in errno.
    const int error = posix_spawn(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
}

ChildProcess::~ChildProcess() {
    if (!exitCode_) {
        terminate();
        wait(std::chrono::seconds(10));
    }
}

void ChildProcess::terminate() {
    // Once the child has been collected, its process id may be given to another process, so no
    // signal is sent after that.
    if (pid_ > 0 && !exitCode_) kill(pid_, SIGTERM);
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // A known code is returned at once, since a collected child cannot be waited for again. The
    // child is asked before the deadline is checked, so even a zero timeout polls once. An empty
    // result means it was still running.
    while (!exitCode_) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return exitCode_;
}

// Binding to port 0 makes the system choose a port, which getsockname then reads back. The port is
// not reserved after close, so the caller should use it soon.
int freeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

bool waitForListener(int port, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // Each try takes a new socket, because the state of a socket after a failed connect is
        // unspecified. The listener sees a successful try as a connection that closes without
        // data.
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(port);
        const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        if (connected) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace launcher_tests
