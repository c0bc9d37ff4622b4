/*
 * Serves the version query and the store's files over HTTP or HTTPS, reading file bodies in chunks
 * that can be paced. The constructor checks the options and sets up the connection server, whose
 * single GET handler passes each request to route(); that picks the query answer, a file lookup or
 * a 404. bind() must come before run(), which blocks until stop() is called from another thread.
 * The stopping flag, with its mutex and condition variable, links stop() to bodies that are
 * waiting for their turn.
 */
#include "UpdateServer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <httplib.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "ConnectionServer.h"
#include "RatePacer.h"
#include "TlsContext.h"
#include "VersionQuery.h"
#include "VersionStore.h"
#include "WorkerPool.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"

namespace update_server {
namespace {

using Clock = std::chrono::steady_clock;

// An open file sent as a body. Holding the descriptor keeps the bytes of the version that
// was asked for even when a publish renames a new file over it mid-transfer.
class OpenFile {
public:
    explicit OpenFile(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }

    std::optional<std::uint64_t> size() const {
        struct stat info {};
        // A failed open, a failed fstat and anything but a regular file all give no size, which
        // sendLookup() answers with 404.
        if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
        return static_cast<std::uint64_t>(info.st_size);
    }
    // Up to `length` bytes at `offset`; empty at the end or on failure.
    std::vector<char> read(std::uint64_t offset, std::size_t length) const {
        std::vector<char> bytes(length);
        ssize_t n = -1;
        // pread takes its own offset and leaves the descriptor's position alone, so each call
        // stands by itself. A signal that interrupts it is no failure, hence the retry.
        do n = ::pread(fd_, bytes.data(), length, static_cast<off_t>(offset));
        while (n < 0 && errno == EINTR);
        bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return bytes;
    }

private:
    int fd_;
};

std::string contentTypeOf(const std::filesystem::path& path) {
    const std::string extension = path.extension().string();
    if (extension == ".zip") return "application/zip";
    if (extension == ".sig") return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

}  // namespace

struct UpdateServer::Impl {
    ServerOptions options;
    VersionStore store;
    RatePacer pacer;
    // Declared before http so that it is destroyed after it: the connection server is given only
    // the raw context pointer.
    std::unique_ptr<TlsContext> tls;
    std::unique_ptr<ConnectionServer> http;
    std::atomic<bool> stopping{false};
    std::atomic<bool> running{false};
    std::mutex mutex;
    std::condition_variable wake;

    // Both initialisers read options, which is declared above them and therefore already built. A
    // base path of "/" gives "/vado/" and "/vidaroda/".
    const std::string queryPath = options.basePath + "vado/";
    const std::string filesPrefix = options.basePath + "vidaroda/";

    explicit Impl(ServerOptions o) : options(std::move(o)), store(options.root), pacer(options.bytesPerSecond) {}

    void log(const std::string& line) const {
        if (options.log) options.log(line);
        else platform::trace(line);
    }

    // False when the server stops first.
    bool waitUntil(Clock::time_point moment) {
        std::unique_lock lock(mutex);
        // The predicate is tested before any waiting, so a moment already past returns true at
        // once unless the server is stopping. wait_until returns the predicate's value, hence the
        // negation.
        return !wake.wait_until(lock, moment, [this] { return stopping.load(); });
    }

    void route(const httplib::Request& request, httplib::Response& response) {
        struct Downloads {
            std::string_view prefix, folder;
        };
        static constexpr Downloads downloads[] = {{"/download/", "download"}, {"/demo/down/", "demo/down"}};
        const std::string& path = request.path;  // already percent-decoded
        // The query must match exactly, while files match by prefix: "/vidaroda/app/27/a.zip"
        // reaches the store as "app/27/a.zip". With no match in the downloads table either, the
        // 404 below applies.
        if (path == queryPath) return answerQuery(request, response);
        if (path.starts_with(filesPrefix)) return sendLookup(store.updateFile(path.substr(filesPrefix.size())), response);
        for (const auto& [prefix, folder] : downloads) {
            if (path.starts_with(prefix)) return sendLookup(store.downloadFile(folder, path.substr(prefix.size())), response);
        }
        sendStatus(response, 404, "not found\n");
    }

    void answerQuery(const httplib::Request& request, httplib::Response& response) {
        const QueryAnswer answer = VersionQuery::answer(store, request.params);
        response.status = answer.httpStatus;
        response.set_header("Cache-Control", "no-store");
        response.set_content(answer.json, "application/json; charset=utf-8");
    }

    static void sendStatus(httplib::Response& response, int status, const std::string& text) {
        response.status = status;
        response.set_content(text, "text/plain; charset=utf-8");
    }

    void sendLookup(const FileLookup& lookup, httplib::Response& response) {
        if (lookup.outcome == FileLookup::Outcome::Refused) return sendStatus(response, 400, "refused file name\n");
        // The file can vanish between the lookup and the open. The size is therefore taken from
        // the open descriptor, and that case becomes a 404 like any missing file.
        auto file = lookup.outcome == FileLookup::Outcome::Found ? std::make_shared<OpenFile>(lookup.path) : nullptr;
        const auto size = file ? file->size() : std::nullopt;
        if (!size) return sendStatus(response, 404, "not found\n");
        response.status = 200;
        // An empty file skips the provider, which treats a read of no bytes as a failure.
        if (*size == 0) return response.set_content("", contentTypeOf(lookup.path));
        response.set_content_provider(static_cast<std::size_t>(*size), contentTypeOf(lookup.path),
                                      bodyProvider(std::move(file)));
    }

    // Reads the body chunk by chunk; paced chunks wait for their turn.
    httplib::ContentProvider bodyProvider(std::shared_ptr<OpenFile> file) {
        struct Progress {
            std::optional<Clock::time_point> start;
            std::uint64_t firstOffset = 0;
        };
        // Shared because the provider is stored as a std::function, which may be copied; every
        // copy must see the same start time and first offset.
        auto progress = std::make_shared<Progress>();
        return [this, file = std::move(file), progress](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            // The clock starts at the first chunk, and pacing counts from that chunk's offset. A
            // range request starting at byte 1000 thus waits for delayBefore(0), and its chunk at
            // 5096 for delayBefore(4096), not for the bytes it skipped.
            if (!progress->start) {
                progress->start = Clock::now();
                progress->firstOffset = offset;
            }
            if (pacer.limited() &&
                !waitUntil(*progress->start + pacer.delayBefore(offset - progress->firstOffset)))
                return false;
            const auto bytes = file->read(offset, std::min(length, pacer.chunkSize()));
            // Returning false aborts the transfer. The length is already announced, so a file that
            // shrank or cannot be read must not end as if complete.
            return !bytes.empty() && sink.write(bytes.data(), bytes.size());
        };
    }
};

UpdateServer::UpdateServer(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
    const ServerOptions& o = impl_->options;
    if (!o.basePath.starts_with("/") || !o.basePath.ends_with("/"))
        throw platform::Error("the base path \"" + o.basePath + "\" must begin and end with \"/\"");
    // Exactly one of the two paths being set is an error; both empty means plain HTTP.
    if (o.tlsCertificate.empty() != o.tlsPrivateKey.empty())
        throw platform::Error("HTTPS needs both a certificate and a private key");
    if (!o.tlsCertificate.empty()) impl_->tls = std::make_unique<TlsContext>(o.tlsCertificate, o.tlsPrivateKey);
    impl_->http = std::make_unique<ConnectionServer>(o.limits, impl_->tls ? impl_->tls->get() : nullptr);
    // httplib calls this when it starts listening and takes ownership of the returned pool.
    impl_->http->new_task_queue = [threads = o.maxConnections] { return new WorkerPool(threads); };
    // The handlers capture the Impl pointer, not this; the Impl stays at one address for as long
    // as the server it owns.
    impl_->http->Get(".*", [impl = impl_.get()](const httplib::Request& request, httplib::Response& response) {
        impl->route(request, response);
    });
    impl_->http->set_logger([impl = impl_.get()](const httplib::Request& request, const httplib::Response& response) {
        impl->log(request.method + " " + request.target + " " + std::to_string(response.status));
    });
}

// stop() does not wait for run() to return, and run() still touches the Impl afterwards, so a
// thread inside run() must have finished before destruction.
UpdateServer::~UpdateServer() { stop(); }

int UpdateServer::bind() {
    const ServerOptions& o = impl_->options;
    if (o.port == 0) {
        const int port = impl_->http->bind_to_any_port(o.host);
        if (port > 0) {
            impl_->http->widenBacklog();
            return port;
        }
    } else if (impl_->http->bind_to_port(o.host, o.port)) {
        impl_->http->widenBacklog();
        return o.port;
    }
    std::string message = "cannot listen on " + o.host + " port " + std::to_string(o.port);
    if (o.port != 0) message += " (is another server using it?)";
    throw platform::Error(message);
}

bool UpdateServer::usesTls() const { return !impl_->options.tlsCertificate.empty(); }

bool UpdateServer::run() {
    // Set before stopping is read, while stop() sets stopping before it reads running. Whichever
    // order the threads take, either run() sees the stop and skips listening, or stop() sees run()
    // and waits for the loop.
    impl_->running = true;
    bool served = true;
    if (!impl_->stopping) served = impl_->http->listen_after_bind();
    impl_->running = false;
    return served;
}

void UpdateServer::stop() {
    {
        // Without the lock, the flag could change after waitUntil() tested it but before it slept,
        // and the notification would be missed until the chunk's time came.
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    // run() may be between its check and the listening loop: stopping the server before it
    // runs would be lost, so wait until it does.
    while (impl_->running && !impl_->http->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Also reached when run() was never called, has returned or failed to listen: running is then
    // false and the wait above ends.
    impl_->http->stop();
    impl_->http->closeConnections();
}

}  // namespace update_server
