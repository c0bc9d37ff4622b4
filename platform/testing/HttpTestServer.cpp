/*
 * Runs an HTTP or HTTPS server on a free loopback port in its own thread, answering from routes
 * and folders that a test can add while it runs. Each constructor picks the httplib server and
 * calls start(), which returns once it is listening. Requests reach handle(), which logs them,
 * then looks for an exact route, then a mounted folder, and otherwise answers 404. Handlers run on
 * httplib's threads, so routes, folders and the log are shared under one mutex. Destruction wakes
 * paused handlers before it stops the server and joins the thread.
 */
#include "platform/testing/HttpTestServer.h"

#include <httplib.h>
#include <strings.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace platform::testing {

namespace {

using Route = std::function<void(const httplib::Request&, httplib::Response&)>;

std::string contentTypeOf(const std::filesystem::path& file) {
    static const std::map<std::string, std::string> types{
        {".txt", "text/plain; charset=utf-8"}, {".xml", "application/xml"}, {".json", "application/json"},
        {".png", "image/png"},                {".jpg", "image/jpeg"},      {".zip", "application/zip"},
    };
    // The match is case-sensitive: ".PNG" gets the general binary type, as does a file without an
    // extension.
    const auto it = types.find(file.extension().string());
    return it == types.end() ? "application/octet-stream" : it->second;
}

// A relative path that stays inside the folder: no "..", no root, no backslash.
bool safeRelativePath(std::string_view relative) {
    // An empty path is refused, so asking for just the prefix of a mounted folder does not match.
    if (relative.empty() || relative.find('\\') != std::string_view::npos) return false;
    const std::filesystem::path path(relative);
    if (path.is_absolute()) return false;
    // Compares whole components: "a/../b" is refused, while "a..b/c" passes.
    for (const auto& part : path)
        if (part == "..") return false;
    return true;
}

bool readFile(const std::filesystem::path& file, std::string& contents) {
    std::ifstream in(file, std::ios::binary);
    // The flag tells a file that cannot be opened from an empty one.
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    contents = buffer.str();
    return true;
}

RecordedRequest record(const httplib::Request& request) {
    RecordedRequest recorded;
    recorded.method = request.method;
    recorded.path = request.path;
    const auto question = request.target.find('?');
    // Taken from the raw target, so escapes stay as they were sent: "/a?x=%20" gives "x=%20".
    if (question != std::string::npos) recorded.query = request.target.substr(question + 1);
    for (const auto& [name, value] : request.headers) recorded.headers.push_back(NameValue{name, value});
    return recorded;
}

}  // namespace

// Names match without regard to case and the first match wins. Lengths are compared first, since
// strncasecmp() looks at that many characters only and "Content" would otherwise match
// "Content-Type". An absent header and an empty one both give "".
std::string RecordedRequest::header(std::string_view name) const {
    for (const NameValue& entry : headers)
        if (entry.name.size() == name.size() && ::strncasecmp(entry.name.data(), name.data(), name.size()) == 0)
            return entry.value;
    return {};
}

struct HttpTestServer::Impl {
    std::unique_ptr<httplib::Server> server;
    std::string scheme;
    int port = 0;
    std::thread thread;
    // Set when listening ends for whatever reason, so that start() does not wait forever if it
    // never got going.
    std::atomic<bool> listenEnded{false};

    // Guards routes, folders and log.
    mutable std::mutex mutex;
    std::map<std::string, Route, std::less<>> routes;
    std::vector<std::pair<std::string, std::filesystem::path>> folders;
    std::vector<RecordedRequest> log;

    // Slow handlers pause on this, so that stopping the server does not wait them out.
    std::mutex stopMutex;
    std::condition_variable stopSignal;
    bool stopping = false;

    void start() {
        // One pattern catches every path, so routes added later need no change to the running
        // server. httplib sends HEAD requests here as well; other methods do not reach handle()
        // and are not logged.
        server->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            handle(request, response);
        });
        // Binding before the thread starts makes the port known to url() and lets a failure be
        // thrown to the caller.
        port = server->bind_to_any_port("127.0.0.1");
        if (port <= 0) throw std::runtime_error("HttpTestServer: cannot bind a port on 127.0.0.1");
        thread = std::thread([this] {
            server->listen_after_bind();
            listenEnded = true;
        });
        // stop() only ends a server that is already listening.
        while (!server->is_running() && !listenEnded) std::this_thread::yield();
    }

    void stop() {
        {
            // The flag changes under the lock; otherwise a handler that had just checked it and
            // was about to sleep could miss the wake-up.
            std::lock_guard lock(stopMutex);
            stopping = true;
        }
        // Paused handlers are released first, because ending the server waits for the handlers
        // still at work.
        stopSignal.notify_all();
        server->stop();
        if (thread.joinable()) thread.join();
    }

    // False when the server is stopping.
    bool pause(std::chrono::milliseconds duration) {
        std::unique_lock lock(stopMutex);
        // wait_for() returns the flag: false after the full duration, so pause() gives true; when
        // stopping is set it returns at once and pause() gives false.
        return !stopSignal.wait_for(lock, duration, [this] { return stopping; });
    }

    void handle(const httplib::Request& request, httplib::Response& response) {
        Route route;
        {
            std::lock_guard lock(mutex);
            log.push_back(record(request));
            // The route is copied out and called after the lock is released, so a slow one does
            // not hold up requests() or other handlers.
            if (const auto it = routes.find(request.path); it != routes.end()) route = it->second;
        }
        if (route) {
            route(request, response);
            return;
        }
        if (!serveFromFolder(request.path, response)) {
            response.status = 404;
            response.set_content("Not Found", "text/plain");
        }
    }

    bool serveFromFolder(const std::string& path, httplib::Response& response) {
        std::vector<std::pair<std::string, std::filesystem::path>> mounted;
        {
            std::lock_guard lock(mutex);
            // Copied so that files are read without holding the lock.
            mounted = folders;
        }
        for (const auto& [prefix, folder] : mounted) {
            if (!path.starts_with(prefix)) continue;
            // With prefix "/files/", the path "/files/a/b.txt" leaves "a/b.txt". The prefix needs
            // its final slash: "/files" would leave "/a/b.txt", which is refused as absolute.
            const std::string relative = path.substr(prefix.size());
            std::string contents;
            // A folder without the file does not end the search; later folders with a matching
            // prefix are still tried, in the order they were added.
            if (!safeRelativePath(relative) || !readFile(folder / relative, contents)) continue;
            response.set_content(contents, contentTypeOf(relative));
            return true;
        }
        return false;
    }

    void addRoute(const std::string& path, Route route) {
        std::lock_guard lock(mutex);
        routes[path] = std::move(route);
    }
};

HttpTestServer::HttpTestServer() : impl_(std::make_unique<Impl>()) {
    impl_->server = std::make_unique<httplib::Server>();
    impl_->scheme = "http";
    impl_->start();
}

HttpTestServer::HttpTestServer(const Tls& tls) : impl_(std::make_unique<Impl>()) {
    impl_->server = std::make_unique<httplib::SSLServer>(tls.certificateFile.c_str(), tls.privateKeyFile.c_str());
    // A certificate or key that fails to load shows only here, so it is checked before binding.
    if (!impl_->server->is_valid()) throw std::runtime_error("HttpTestServer: cannot use the certificate or key");
    impl_->scheme = "https";
    impl_->start();
}

// The server thread and its handlers use Impl, so they must have ended before impl_ is released.
HttpTestServer::~HttpTestServer() { impl_->stop(); }

int HttpTestServer::port() const { return impl_->port; }

std::string HttpTestServer::url(std::string_view path) const {
    // The path is appended as it is and should begin with '/'.
    return impl_->scheme + "://127.0.0.1:" + std::to_string(impl_->port) + std::string(path);
}

void HttpTestServer::serve(const std::string& path, const std::string& body, const std::string& contentType) {
    // Body and type are captured by value, because the route runs later on a server thread, when
    // the caller's strings may be gone.
    impl_->addRoute(path, [body, contentType](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, contentType);
    });
}

void HttpTestServer::serve(const std::string& path, const Bytes& body, const std::string& contentType) {
    serve(path, std::string(body.begin(), body.end()), contentType);
}

void HttpTestServer::serveFolder(const std::string& prefix, const std::filesystem::path& folder) {
    std::lock_guard lock(impl_->mutex);
    impl_->folders.emplace_back(prefix, folder);
}

void HttpTestServer::serveStatus(const std::string& path, int status, const std::string& body) {
    impl_->addRoute(path, [status, body](const httplib::Request&, httplib::Response& response) {
        response.status = status;
        if (!body.empty()) response.set_content(body, "text/plain; charset=utf-8");
    });
}

void HttpTestServer::serveRedirect(const std::string& path, const std::string& location, int status) {
    impl_->addRoute(path, [location, status](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(location, status);
    });
}

void HttpTestServer::serveDropped(const std::string& path, const std::string& partialBody,
                                  std::size_t announcedLength) {
    // With "abc" and an announced length of 10, the client gets 3 bytes and then sees the
    // connection close with 7 missing.
    impl_->addRoute(path, [partialBody, announcedLength](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(announcedLength, "application/octet-stream",
                                      [partialBody](std::size_t, std::size_t, httplib::DataSink& sink) {
                                          if (!partialBody.empty()) sink.write(partialBody.data(), partialBody.size());
                                          return false;  // httplib closes the connection mid-body
                                      });
    });
}

void HttpTestServer::serveSlow(const std::string& path, const std::vector<std::string>& chunks,
                               std::chrono::milliseconds pause) {
    // The length goes out in the headers before the first chunk, so it has to be summed up front.
    std::size_t total = 0;
    for (const std::string& chunk : chunks) total += chunk.size();
    // The plain pointer stays valid for the route, since Impl owns the routes and its threads are
    // joined before it is destroyed.
    Impl* impl = impl_.get();
    impl_->addRoute(path, [impl, chunks, pause, total](const httplib::Request&, httplib::Response& response) {
        // Made anew for each request, so each starts at the first chunk; shared, so that copies of
        // the provider advance the same position.
        auto next = std::make_shared<std::size_t>(0);
        response.set_content_provider(
            total, "application/octet-stream",
            [impl, chunks, pause, next](std::size_t, std::size_t, httplib::DataSink& sink) {
                while (*next < chunks.size() && chunks[*next].empty()) ++*next;
                if (*next >= chunks.size()) return false;
                // No wait comes before the chunk at index 0. With "ab", "", "cd" and a pause of
                // 100 ms, "ab" goes at once and "cd" after one pause, as the empty chunk is
                // skipped. A stopping server cuts the response short.
                if (*next > 0 && !impl->pause(pause)) return false;
                const std::string& chunk = chunks[(*next)++];
                return sink.write(chunk.data(), chunk.size());
            });
    });
}

std::vector<RecordedRequest> HttpTestServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    // The caller gets a copy, which later requests do not change.
    return impl_->log;
}

std::size_t HttpTestServer::requestCount(std::string_view path) const {
    std::lock_guard lock(impl_->mutex);
    std::size_t count = 0;
    // The query is not part of the path, so "/a?x=1" counts for "/a".
    for (const RecordedRequest& request : impl_->log) count += request.path == path ? 1 : 0;
    return count;
}

}  // namespace platform::testing
