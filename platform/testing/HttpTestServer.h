#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Value.h"
#include "platform/net/NameValue.h"

namespace platform::testing {

// One request the server received, as tests check it.
struct RecordedRequest {
    std::string method;
    std::string path;
    std::string query;  // the raw text after "?", empty when none
    NameValueList headers;

    // The first header of that name (names compare without case), or "" when absent.
    std::string header(std::string_view name) const;
};

// A real HTTP (or HTTPS) server on 127.0.0.1, on a port the system picks, answering GETs
// on a thread of its own from the moment it is constructed until it is destroyed.
// Routes can be added at any time; a path without a route answers 404.
class HttpTestServer {
public:
    struct Tls {
        std::filesystem::path certificateFile;  // PEM
        std::filesystem::path privateKeyFile;   // PEM, unencrypted
    };

    HttpTestServer();
    explicit HttpTestServer(const Tls& tls);
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;
    ~HttpTestServer();

    int port() const;
    // "http://127.0.0.1:<port>" (or https) followed by the path.
    std::string url(std::string_view path = "/") const;

    void serve(const std::string& path, const std::string& body,
               const std::string& contentType = "text/plain; charset=utf-8");
    void serve(const std::string& path, const Bytes& body,
               const std::string& contentType = "application/octet-stream");
    // Files of the folder under the URL prefix ("/assets/" + relative path); ".." refused.
    void serveFolder(const std::string& prefix, const std::filesystem::path& folder);
    // Any status with an optional body: a 404, a 500, a 204.
    void serveStatus(const std::string& path, int status, const std::string& body = {});
    void serveRedirect(const std::string& path, const std::string& location, int status = 302);
    // Announces announcedLength bytes, sends partialBody and drops the connection.
    void serveDropped(const std::string& path, const std::string& partialBody, std::size_t announcedLength);
    // Sends the chunks one after another with a pause before each but the first; the
    // Content-Length is the chunks' total, so progress has a total.
    void serveSlow(const std::string& path, const std::vector<std::string>& chunks,
                   std::chrono::milliseconds pause);

    // Every request received so far, in order of arrival.
    std::vector<RecordedRequest> requests() const;
    // How many requests asked for the path.
    std::size_t requestCount(std::string_view path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::testing
