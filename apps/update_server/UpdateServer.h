#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ConnectionLimits.h"

namespace update_server {

struct ServerOptions {
    std::filesystem::path root;  // the VersionStore folder
    std::string host = "127.0.0.1";
    int port = 0;  // 0: a free port the system picks
    // Both set: HTTPS with this PEM certificate (chain) and unencrypted PEM key.
    std::filesystem::path tlsCertificate;
    std::filesystem::path tlsPrivateKey;
    std::uint64_t bytesPerSecond = 0;  // per response body; 0: no limit
    // The query is served at exactly <basePath>vado/ and the update files under
    // <basePath>vidaroda/; it begins and ends with "/".
    std::string basePath = "/";
    // Connections served at the same time; more wait for a free thread. Each download in
    // progress holds one.
    std::size_t maxConnections = 1024;
    ConnectionLimits limits;
    // Receives one line per request, from the server's threads; trace() when empty.
    std::function<void(const std::string&)> log;
};

// The update service: the version query at <basePath>vado/, update files under
// <basePath>vidaroda/<appid>/<ver>/<file>, and the downloads under "/download/" and
// "/demo/down/"; every other path answers 404. Names with ".." or a hidden part are refused
// with 400, missing files answer 404. Requests are served on a pool of threads; the store
// is read afresh for each request.
class UpdateServer {
public:
    // Throws Error when the TLS files cannot be used or the base path is not one.
    explicit UpdateServer(ServerOptions options);
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;
    ~UpdateServer();

    // Binds the listening socket and returns its port; Error when that fails, also when
    // another server listens on the port already.
    int bind();
    bool usesTls() const;
    // Serves until stop(); needs bind() first. False when listening failed.
    bool run();
    // From any thread, also before run(): run() returns, and paced bodies in progress end.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace update_server
