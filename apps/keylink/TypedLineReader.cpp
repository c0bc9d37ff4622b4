#include "TypedLineReader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "TypedLine.h"

namespace keylink {
namespace {

void handleLine(const std::string& line, const MidiSink& sink,
                const std::function<void(const std::string&)>& refused) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) return;  // blank lines are fine
    if (const auto message = parseTypedLine(line)) sink(message->data(), message->size());
    else refused(line);
}

}  // namespace

bool readTypedLines(int fd, const MidiSink& sink, const std::function<void(const std::string&)>& refused,
                    const std::atomic<bool>& stop) {
    std::string pending;
    char bytes[4096];
    while (!stop) {
        // Waits in short steps, so that a stop is seen while nothing is typed.
        pollfd watched{fd, POLLIN, 0};
        const int ready = ::poll(&watched, 1, 20);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        const ssize_t got = ::read(fd, bytes, sizeof bytes);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        pending.append(bytes, std::size_t(got));
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            handleLine(pending.substr(0, end), sink, refused);
            pending.erase(0, end + 1);
        }
    }
    if (stop) return false;
    handleLine(pending, sink, refused);  // a last line without a line feed
    return true;
}

}  // namespace keylink
