#pragma once

#include <sys/socket.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One address a stream socket can connect to.
struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
    int family = 0;
};

// Finds the addresses of a host name or numeric address for a TCP port. A name is looked
// up on a worker thread, since the system resolver blocks; the result is posted to the
// event loop, never given inside the constructor. Destroying the lookup drops its result.
class AddressLookup {
public:
    // On success error is empty and addresses holds at least one entry.
    using Done = std::function<void(std::vector<SocketAddress> addresses, std::string error)>;

    AddressLookup(const std::string& host, int port, Done done);
    AddressLookup(const AddressLookup&) = delete;
    AddressLookup& operator=(const AddressLookup&) = delete;
    ~AddressLookup();

private:
    struct Pending;
    std::shared_ptr<Pending> pending_;
};

}  // namespace platform
