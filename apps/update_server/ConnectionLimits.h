#pragma once

#include <chrono>
#include <cstddef>

namespace update_server {

// What one connection may take of the server, so that slow or silent clients cannot hold
// the threads that quick queries need.
struct ConnectionLimits {
    // The whole of a request (line, headers and any body) must arrive within this.
    std::chrono::milliseconds requestTimeout{10'000};
    // A client that takes no bytes of a response for this long is dropped.
    std::chrono::milliseconds writeTimeout{10'000};
    // How long a kept-alive connection may wait for its next request.
    std::chrono::milliseconds keepAliveIdle{2'000};
    std::size_t requestsPerConnection = 100;
};

}  // namespace update_server
