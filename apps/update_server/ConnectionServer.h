#pragma once

#include <httplib.h>

#include <mutex>
#include <set>

#include "ConnectionLimits.h"
#include "ConnectionStream.h"

namespace update_server {

// The HTTP library's server with connections of our own: a deadline for each request and a
// write timeout, plain or TLS, and every open connection ended at once on closeConnections().
class ConnectionServer : public httplib::Server {
public:
    // `tls` (may be null) must outlive the server.
    ConnectionServer(ConnectionLimits limits, SSL_CTX* tls);

    // After binding: lets connections wait in the kernel's queue while the server accepts,
    // so that a class starting at once is not turned away (the library's queue holds five).
    void widenBacklog();
    // Makes the reads and writes of every open connection, and of any accepted later, fail.
    void closeConnections();

private:
    bool process_and_close_socket(socket_t socket) override;
    bool open(int socket);
    void closed(int socket);

    ConnectionLimits limits_;
    SSL_CTX* tls_;
    std::mutex mutex_;
    std::set<int> open_;
    bool closing_ = false;
};

}  // namespace update_server
