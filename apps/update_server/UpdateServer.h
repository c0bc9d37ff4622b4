#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace update_server {

struct ServerOptions {
    std::filesystem::path root;  // the VersionStore folder
    std::string host = "127.0.0.1";
    int port = 0;  // 0: a free port the system picks
    // Both set: HTTPS with this PEM certificate (chain) and unencrypted PEM key.
    std::filesystem::path tlsCertificate;
    std::filesystem::path tlsPrivateKey;
    std::uint64_t bytesPerSecond = 0;  // per response body; 0: no limit
    // Receives one line per request, from the server's threads; trace() when empty.
    std::function<void(const std::string&)> log;
};

// The update service: the version query on any path ending in "/vado/", update files under
// "/vidaroda/<appid>/<ver>/<file>", and the downloads under "/download/" and "/demo/down/".
// Names with ".." or a hidden part are refused with 400, missing files answer 404.
// Requests are served on a pool of threads; the store is read afresh for each request.
class UpdateServer {
public:
    // Throws Error when the TLS files cannot be used.
    explicit UpdateServer(ServerOptions options);
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;
    ~UpdateServer();

    // Binds the listening socket and returns its port; Error when that fails.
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
