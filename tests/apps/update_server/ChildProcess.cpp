/*
 * Starts a program with its output sent to files, follows it to its end, and helps tests find a
 * port and wait for a server on it. The constructor spawns the child, and waitForExit() polls for
 * its end and stores the exit code. That stored code also marks the process as reaped, after which
 * neither signal() nor the destructor touches its process id. A server test would take a free
 * port, start the program with it, then wait until it listens.
 */
#include "ChildProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "TestFiles.h"
#include "platform/core/Error.h"

extern char** environ;

namespace update_server::testing {
namespace {

// Port and address must be in network byte order, hence htons and htonl.
sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A normal exit keeps its code. Death by a signal is added to 128, so SIGKILL, number 9, gives
// 137.
int exitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const std::filesystem::path& workingFolder) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions are carried out in the child, in the order they were added. Descriptors 1 and
    // 2 are its standard output and error.
    posix_spawn_file_actions_addopen(&actions, 1, streams_.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, streams_.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Comes after the two opens, so their paths are resolved before the folder changes.
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    std::vector<char*> argv;
    // The pointers refer to the strings in arguments, which outlive the spawn call. The list must
    // end with a null pointer.
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const int error = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error rather than setting errno. Throwing here also means the
    // destructor never runs for a child that was not started.
    if (error != 0) throw platform::Error("cannot start " + arguments.front());
}

ChildProcess::~ChildProcess() {
    // An exit code means the child was already reaped, and its process id may by now belong to
    // another process.
    if (exitCode_) return;
    ::kill(pid_, SIGKILL);
    // SIGKILL cannot be caught, so this wait ends soon, and it keeps the child from staying behind
    // as a zombie.
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

void ChildProcess::signal(int number) const {
    if (!exitCode_) ::kill(pid_, number);
}

// Looks at the child at least once, even with a limit of zero. Later calls return the stored code
// without waiting, since a child can be reaped just once.
std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!exitCode_) {
        int status = 0;
        // With WNOHANG waitpid returns 0 while the child is still running, and its process id once
        // it has ended.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) exitCode_ = exitCodeOf(status);
        else if (std::chrono::steady_clock::now() > deadline) break;
        else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return exitCode_;
}

std::string ChildProcess::output() const { return readFile(streams_.file("out")); }
std::string ChildProcess::errors() const { return readFile(streams_.file("err")); }

ChildProcess::Result ChildProcess::run(const std::vector<std::string>& arguments,
                                       const std::filesystem::path& workingFolder) {
    ChildProcess child(arguments, workingFolder);
    const auto code = child.waitForExit();
    // A child that outlasts the wait gives -1 and the output written so far, and is then killed as
    // child goes out of scope.
    return {code.value_or(-1), child.output(), child.errors()};
}

int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Binding to port 0 makes the kernel choose a free port, and getsockname reads back which one.
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    const bool found = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    ::close(fd);
    if (!found) throw platform::Error("no free loopback port");
    return ntohs(address.sin_port);
}

bool waitUntilListening(int port, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const sockaddr_in address = loopback(port);
    for (;;) {
        // Each attempt uses a new socket, because the state of a socket after a failed connect is
        // unspecified.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        // The probe connection is already closed here, so the server sees one client that connects
        // and leaves without sending anything.
        if (connected) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace update_server::testing
