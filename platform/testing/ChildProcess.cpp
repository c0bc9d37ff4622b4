#include "platform/testing/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/core/Error.h"

extern char** environ;

namespace platform::testing {
namespace {

bool hasName(const std::string& entry, const std::string& name) {
    // The '=' must follow directly, so "PATH" does not match "PATH_EXTRA=1".
    return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=';
}

std::vector<std::string> environmentFor(const ChildProcess::Options& options) {
    std::vector<std::string> dropped = options.withoutDisplay
                                           ? std::vector<std::string>{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}
                                           : std::vector<std::string>{};
    // Inherited entries with these names are left out, so the child does not find an old value
    // ahead of the new one.
    for (const auto& entry : options.environment) dropped.push_back(entry.substr(0, entry.find('=')));
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool drop = false;
        for (const auto& name : dropped) drop = drop || hasName(entry, name);
        if (!drop) env.push_back(entry);
    }
    env.insert(env.end(), options.environment.begin(), options.environment.end());
    return env;
}

// The pointers lead into `texts`, which must stay alive and unchanged while they are used. The
// closing null marks the end of the array for the spawn call.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& t : texts) result.push_back(t.data());
    result.push_back(nullptr);
    return result;
}

std::string contentOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A child ended by SIGKILL (9) gives 137.
int exitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const Options& options) {
    std::vector<std::string> args = arguments;
    std::vector<std::string> env = environmentFor(options);
    auto argv = pointers(args);
    auto envp = pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, streams_.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, streams_.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!options.standardInput.empty())
        posix_spawn_file_actions_addopen(&actions, 0, options.standardInput.c_str(), O_RDONLY, 0);
    if (!options.workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (options.ownProcessGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    const int error = posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ownGroup_ = options.ownProcessGroup;
    if (ownGroup_) startGuard();
    if (error != 0) throw Error("cannot start " + arguments.front() + ": " + std::strerror(error));
}

// A shell that waits for the end of a pipe whose other end only this process holds: when this
// process goes, however it goes, the pipe closes and the shell kills the child's group.
void ChildProcess::startGuard() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args{"/bin/sh", "-c", "read unused; kill -9 -" + std::to_string(pid_)};
    auto argv = pointers(args);
    if (posix_spawn(&guard_, argv[0], &actions, nullptr, argv.data(), environ) != 0) guard_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[0]);
    guardPipe_ = ends[1];
}

ChildProcess::~ChildProcess() {
    // A group may outlive its leader: what the leader started is ended with it.
    if (ownGroup_) ::kill(-pid_, SIGKILL);
    if (guardPipe_ >= 0) ::close(guardPipe_);
    if (guard_ > 0) ::waitpid(guard_, nullptr, 0);
    if (exitCode_) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

void ChildProcess::signal(int number) const {
    if (ownGroup_) ::kill(-pid_, number);
    else if (!exitCode_) ::kill(pid_, number);
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!exitCode_) {
        int status = 0;
        // The child is checked before the deadline, so even a limit of 0 notices one that has
        // already ended.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) exitCode_ = exitCodeOf(status);
        else if (std::chrono::steady_clock::now() > deadline) break;
        else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return exitCode_;
}

std::string ChildProcess::output() const { return contentOf(streams_.file("out")); }
std::string ChildProcess::errors() const { return contentOf(streams_.file("err")); }

ChildProcess::Result ChildProcess::run(const std::vector<std::string>& arguments, const Options& options,
                                       std::chrono::milliseconds limit) {
    ChildProcess child(arguments, options);
    const auto code = child.waitForExit(limit);
    // After a timeout the files are read while the child still runs; its destructor kills it once
    // the result is built.
    return {code.value_or(-1), child.output(), child.errors()};
}

}  // namespace platform::testing
