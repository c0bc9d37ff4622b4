/*
 * Polls and reads the descriptor on the calling thread, lets a LineBuffer cut the bytes into
 * lines, and passes each to handleLine, which calls either the sink or refused, or neither for a
 * blank line.
 */
#include "TypedLineReader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "TypedLine.h"
#include "platform/io/LineBuffer.h"

namespace keylink {
namespace {

constexpr std::size_t kShownOfALongLine = 40;

void handleLine(const platform::LineBuffer::Line& line, const MidiSink& sink,
                const std::function<void(const std::string&)>& refused) {
    // Tested first, so the kept start of an overlong line is never parsed as a message.
    if (line.cut) {
        refused(line.text.substr(0, kShownOfALongLine) + "... (longer than " + std::to_string(kMaxTypedLine) +
                " bytes)");
        return;
    }
    if (line.text.find_first_not_of(" \t\r") == std::string::npos) return;  // blank lines are fine
    if (const auto message = parseTypedLine(line.text)) sink(message->data(), message->size());
    else refused(line.text);
}

}  // namespace

bool readTypedLines(int fd, const MidiSink& sink, const std::function<void(const std::string&)>& refused,
                    const std::atomic<bool>& stop) {
    platform::LineBuffer lines(kMaxTypedLine);
    char bytes[4096];
    while (!stop) {
        // Waits in short steps, so that a stop is seen while nothing is typed.
        pollfd watched{fd, POLLIN, 0};
        const int ready = ::poll(&watched, 1, 20);
        // A poll interrupted by a signal falls through to the next test, and stop is looked at
        // again.
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        const ssize_t got = ::read(fd, bytes, sizeof bytes);
        if (got < 0 && errno == EINTR) continue;
        // Zero is the end of the input; a read error ends the loop the same way.
        if (got <= 0) break;
        for (const auto& line : lines.add({bytes, std::size_t(got)})) handleLine(line, sink, refused);
    }
    // A stop leaves an unfinished last line unsent.
    if (stop) return false;
    if (const auto last = lines.finish()) handleLine(*last, sink, refused);  // a last line without a line feed
    return true;
}

}  // namespace keylink
