/*
 * Runs an UpdateServer on its own thread, from construction to destruction, and collects its log
 * lines under a mutex so that a test can wait for them.
 */
#include "RunningServer.h"

#include <chrono>

namespace update_server::testing {

RunningServer::RunningServer(ServerOptions options) {
    options.log = [this](const std::string& line) {
        std::lock_guard lock(mutex_);
        log_.push_back(line);
        logged_.notify_all();
    };
    server_ = std::make_unique<UpdateServer>(std::move(options));
    // Binding before the thread starts makes the port known when the constructor returns.
    port_ = server_->bind();
    thread_ = std::thread([this] { server_->run(); });
}

RunningServer::~RunningServer() {
    // run() has to end first, or join would wait forever.
    server_->stop();
    thread_.join();
}

std::vector<std::string> RunningServer::waitForLog(std::size_t lines) const {
    std::unique_lock lock(mutex_);
    // After 5 s without enough lines it returns those that came.
    logged_.wait_for(lock, std::chrono::seconds(5), [&] { return log_.size() >= lines; });
    return log_;
}

}  // namespace update_server::testing
