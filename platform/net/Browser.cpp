/*
 * Starts a configurable opener program with a URL as its last argument and follows up on how it
 * ends. open() builds the argument vector from the shared command, spawns the program with
 * SpawnAttributes and leaves the waiting to a detached thread. That thread posts the exit status
 * to the event loop, where a failure is logged.
 */
#include "platform/net/Browser.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/net/UrlQuery.h"

namespace platform {

namespace {

// One command for the whole process, shared by open() and the setter without a lock, so these
// calls belong on one thread.
std::vector<std::string>& opener() {
    static std::vector<std::string> command{"xdg-open"};
    return command;
}

void logExit(const std::string& program, int status) {
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        trace("[Browser] " + program + " exited with status " + std::to_string(WEXITSTATUS(status)));
    else if (WIFSIGNALED(status))
        trace("[Browser] " + program + " was ended by signal " + std::to_string(WTERMSIG(status)));
}

// Waits for the opener on a thread of its own, so it leaves no zombie whatever happens to
// the loop meanwhile; its failure is logged on the loop.
void reapOnExit(pid_t pid, const std::string& program) {
    std::thread([pid, program] {
        int status = 0;
        // A signal can interrupt the wait, which must then be repeated or the child stays a
        // zombie.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        EventLoop::get().post([program, status] { logExit(program, status); });
    }).detach();
}

// The opener runs in a session of its own with default signal handling, so the browser
// it starts neither inherits an ignored SIGPIPE nor dies with the application's terminal.
class SpawnAttributes {
public:
    SpawnAttributes() {
        posix_spawnattr_init(&attr_);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        // Handlers are reset by exec anyway, but an ignored signal stays ignored, so SIGPIPE has
        // to be named.
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigmask(&attr_, &none);
        posix_spawnattr_setsigdefault(&attr_, &defaults);
        // The mask and the default set take effect only with their flags.
        posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    ~SpawnAttributes() { posix_spawnattr_destroy(&attr_); }
    const posix_spawnattr_t* get() const { return &attr_; }

private:
    posix_spawnattr_t attr_;
};

}  // namespace

bool Browser::open(std::string_view url, const NameValueList& variables, const NameValueList& headers) {
    const std::string target = withQuery(url, variables);
    for (const NameValue& header : headers)
        trace("[Browser] request header not sent (a desktop browser takes none): " + header.name + ": " +
              header.value);

    // A copy, since the URL is appended and argv needs writable strings; the stored command stays
    // as it was.
    std::vector<std::string> arguments = opener();
    if (arguments.empty()) {
        trace("[Browser] no opener command is set; cannot open " + target);
        return false;
    }
    arguments.push_back(target);
    std::vector<char*> argv;
    // argv points into these strings, so arguments must not change until the spawn: {"opener",
    // "-n"} gives opener, -n, the URL and the closing null.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    const SpawnAttributes attributes;
    pid_t pid = 0;
    // The error number is returned, not put in errno.
    const int error = ::posix_spawnp(&pid, argv[0], nullptr, attributes.get(), argv.data(), environ);
    if (error != 0) {
        trace("[Browser] cannot start " + arguments[0] + ": " + std::strerror(error));
        return false;
    }
    trace("[Browser] opening " + target);
    reapOnExit(pid, arguments[0]);
    return true;
}

void Browser::setOpenerCommand(std::vector<std::string> command) { opener() = std::move(command); }

std::vector<std::string> Browser::openerCommand() { return opener(); }

}  // namespace platform
