/*
 * Runs an HTTP file server on a background thread bound to the object's lifetime, with the port
 * fixed before the thread starts.
 */
#include "PictureServer.h"

#include <httplib.h>

#include <stdexcept>
#include <thread>

namespace media_tools {

struct PictureServer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
};

PictureServer::PictureServer(const std::filesystem::path& folder) : impl_(std::make_unique<Impl>()) {
    if (!impl_->server.set_mount_point("/", folder.string()))
        throw std::runtime_error("cannot serve " + folder.string());
    // Binding happens here, before the thread exists, so the port is known and url() can be used
    // once the constructor returns.
    impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
    if (impl_->port <= 0) throw std::runtime_error("cannot open a local port");
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
}

PictureServer::~PictureServer() {
    impl_->server.stop();
    // The thread uses impl_->server, so it has to end before impl_ is destroyed.
    if (impl_->thread.joinable()) impl_->thread.join();
}

std::string PictureServer::url(const std::string& relative) const {
    return "http://127.0.0.1:" + std::to_string(impl_->port) + "/" + relative;
}

}  // namespace media_tools
