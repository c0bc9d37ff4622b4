#pragma once

#include <chrono>
#include <string>

namespace keylink::testing {

// The piano's end of the key link, blocking: connects to 127.0.0.1, greets (or sends
// other bytes), and reads what the service sends.
class PianoSocket {
public:
    explicit PianoSocket(int port);
    ~PianoSocket();
    PianoSocket(const PianoSocket&) = delete;
    PianoSocket& operator=(const PianoSocket&) = delete;

    void send(const std::string& bytes);
    void greet() { send(std::string("\x00\x05Hello", 7)); }
    // Everything received until the service closes the connection or `limit` passes.
    std::string readUntilClosed(std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Reads until `lines` line feeds have arrived (or `limit` passes).
    std::string readLines(int lines, std::chrono::milliseconds limit = std::chrono::seconds(20));

private:
    int fd_ = -1;
};

}  // namespace keylink::testing
