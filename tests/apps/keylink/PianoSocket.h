#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace keylink::testing {

// The piano's end of the key link, blocking: connects to 127.0.0.1, greets (or sends
// other bytes), and reads what the service sends.
class PianoSocket {
public:
    // receiveBuffer: the bytes the connection holds unread, fixed before it is made (0:
    // the system's, which grows).
    explicit PianoSocket(int port, int receiveBuffer = 0);
    ~PianoSocket();
    PianoSocket(const PianoSocket&) = delete;
    PianoSocket& operator=(const PianoSocket&) = delete;

    void send(const std::string& bytes);
    void greet() { send(std::string("\x00\x05Hello", 7)); }
    // Stops the connection for good without reading what waits (the far end's sends fail).
    void shutdownReading();
    // Bytes received and not read yet.
    std::size_t unread() const;
    // Everything received until the service closes the connection or `limit` passes.
    std::string readUntilClosed(std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Reads until `lines` line feeds have arrived (or `limit` passes).
    std::string readLines(int lines, std::chrono::milliseconds limit = std::chrono::seconds(20));

private:
    int fd_ = -1;
};

}  // namespace keylink::testing
