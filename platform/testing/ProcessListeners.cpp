#include "platform/testing/ProcessListeners.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/ChildProcess.h"

namespace platform::testing {
namespace {

// The parent of a process, from /proc/<pid>/stat ("pid (name) state ppid ..."); -1 if gone.
pid_t parentOf(pid_t process) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string text;
    std::getline(stat, text);
    const auto nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos) return -1;
    std::istringstream rest(text.substr(nameEnd + 1));
    char state = 0;
    pid_t parent = -1;
    rest >> state >> parent;
    return parent;
}

std::vector<pid_t> processTree(pid_t root) {
    std::vector<pid_t> all;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        pid_t pid = 0;
        if (std::from_chars(name.data(), name.data() + name.size(), pid).ec == std::errc()) all.push_back(pid);
    }
    std::vector<pid_t> tree{root};
    for (std::size_t grown = 1; grown != 0;) {  // a descendant may be listed before its parent
        grown = 0;
        for (pid_t pid : all) {
            const pid_t parent = parentOf(pid);
            if (std::find(tree.begin(), tree.end(), pid) == tree.end() &&
                std::find(tree.begin(), tree.end(), parent) != tree.end()) {
                tree.push_back(pid);
                ++grown;
            }
        }
    }
    return tree;
}

// The inodes of the sockets the processes hold open ("socket:[inode]").
std::set<std::string> socketInodes(const std::vector<pid_t>& processes) {
    std::set<std::string> inodes;
    for (pid_t pid : processes) {
        std::error_code ignored;
        for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
            const std::string target = std::filesystem::read_symlink(fd.path(), ignored).string();
            if (target.rfind("socket:[", 0) == 0) inodes.insert(target.substr(8, target.size() - 9));
        }
    }
    return inodes;
}

// Whether a socket bound to this address (hex, as /proc/net lists it) takes connections
// to 127.0.0.1: the loopback address itself, or any address (IPv4, or IPv6 dual-stack).
// A server that bound only ::1 is not reached by our clients.
bool takesLoopback(const std::string& address) {
    return address == "0100007F" || address.find_first_not_of('0') == std::string::npos;
}

// The inodes of the listening sockets on the port, from /proc/net/tcp and tcp6:
// "sl local_address(hex ip:hex port) rem_address st(0A = listen) queues timers retr uid timeout inode".
std::set<std::string> listenersOn(int port) {
    std::set<std::string> inodes;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream lines(table);
        std::string line;
        std::getline(lines, line);  // the header
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            const auto colon = local.rfind(':');
            if (state != "0A" || colon == std::string::npos || !takesLoopback(local.substr(0, colon))) continue;
            if (std::stoi(local.substr(colon + 1), nullptr, 16) == port) inodes.insert(inode);
        }
    }
    return inodes;
}

}  // namespace

bool listensOn(pid_t process, int port) {
    const auto listening = listenersOn(port);
    if (listening.empty()) return false;
    for (const auto& inode : socketInodes(processTree(process)))
        if (listening.count(inode) != 0) return true;
    return false;
}

ListenOutcome waitUntilListening(ChildProcess& child, int port, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (child.exited()) return ListenOutcome::Ended;
        if (listensOn(child.pid(), port)) return ListenOutcome::Listening;
        if (std::chrono::steady_clock::now() > deadline) return ListenOutcome::TimedOut;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace platform::testing
