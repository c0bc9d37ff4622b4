#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "UpdateServer.h"

namespace update_server::testing {

// An UpdateServer serving on a thread of its own for as long as it lives, keeping its
// request log.
class RunningServer {
public:
    explicit RunningServer(ServerOptions options);
    RunningServer(const RunningServer&) = delete;
    RunningServer& operator=(const RunningServer&) = delete;
    ~RunningServer();

    int port() const { return port_; }
    UpdateServer& server() { return *server_; }
    // The server writes a request's line after the response has gone out, so a client can
    // be answered before the line is there.
    std::vector<std::string> waitForLog(std::size_t lines) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable logged_;
    std::vector<std::string> log_;
    std::unique_ptr<UpdateServer> server_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace update_server::testing
