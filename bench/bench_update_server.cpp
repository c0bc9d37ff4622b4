// A school's morning: 256 clients download a throttled update at once while others ask the
// version query. Starts the real vemo-update-server (or the binary named by
// VEMO_BENCH_UPDATE_SERVER, to measure another build) and, as the peer, nginx serving the
// same store as static files (written by vemo-publish --static) at the same rate.
//
// A second scenario: 64 connections that send half their headers and stall, then queries.
//
// Figures per run: every query's wall time (p50, p99, max, in ms), queries that failed, and
// downloads that arrived whole. The ratio printed at the end is ours / nginx's wall time.
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "RatioReporter.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/LoopbackPort.h"
#include "platform/testing/TempDir.h"

namespace {

using namespace std::chrono_literals;
using platform::testing::ChildProcess;
using Clock = std::chrono::steady_clock;

constexpr int kDownloads = 256;
// The pauses of 50 ms make the 40 queries last at least 2 s. With the 500 ms head start they fall
// inside the 4 s or so of the downloads, as long as the answers come quickly.
constexpr int kQueries = 40;
constexpr std::size_t kFileBytes = 256 * 1024;
constexpr int kBytesPerSecond = 64 * 1024;  // each download takes about 4 s

void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// A store with one version, published as vemo-publish would leave it, and its static site.
struct Workspace {
    platform::testing::TempDir folder;
    std::filesystem::path store() const { return folder.path() / "store"; }
    std::filesystem::path site() const { return folder.path() / "site"; }

    // Builds what both servers need before either starts: a random lesson.dat, then one
    // vemo-publish run that writes the store and the static site from it. Appid 12 and version 26
    // appear again in the paths and queries of runMorning, so they have to change together. A
    // failed publish throws, so nothing is measured on a store that was not built.
    Workspace() {
        // Random bytes, so that the update file keeps its size in the archive.
        std::string content(kFileBytes, '\0');
        // The fixed seed gives the same bytes in each run, which keeps runs comparable.
        std::mt19937 random(26);
        for (char& c : content) c = static_cast<char>(random());
        writeFile(folder.path() / "lesson.dat", content);
        const auto result = ChildProcess::run({VEMO_PUBLISH, "--root", store().string(), "--appid", "12", "--ver", "26",
                                               "--static", site().string(),
                                               "vemo/lesson.dat=" + (folder.path() / "lesson.dat").string()});
        if (result.exitCode != 0) throw std::runtime_error("vemo-publish failed: " + result.errors);
    }
};

// An unset variable and an empty one both fall back to VEMO_UPDATE_SERVER.
std::string serverBinary() {
    const char* other = std::getenv("VEMO_BENCH_UPDATE_SERVER");
    return other && *other ? other : VEMO_UPDATE_SERVER;
}

std::unique_ptr<ChildProcess> startOurs(const Workspace& workspace, int port) {
    return std::make_unique<ChildProcess>(std::vector<std::string>{
        serverBinary(), "--root", workspace.store().string(), "--port", std::to_string(port), "--rate",
        std::to_string(kBytesPerSecond), "--log", (workspace.folder.path() / "server.log").string()});
}

// Without a daemon or master process, the child started here is the one that serves, and SIGTERM
// reaches it directly. Pid file, logs and temp directories lie under the workspace, so nginx can
// run as an ordinary user and beside another instance. limit_rate holds per connection, so 256
// downloads get 64 KB/s each instead of sharing it.
std::unique_ptr<ChildProcess> startNginx(const Workspace& workspace, int port) {
    const auto prefix = workspace.folder.path() / "nginx";
    std::filesystem::create_directories(prefix / "logs");
    const std::string p = prefix.string();
    writeFile(prefix / "nginx.conf",
              "daemon off;\nmaster_process off;\nworker_processes 1;\npid " + p + "/nginx.pid;\nerror_log " + p +
                  "/logs/error.log;\nevents { worker_connections 2048; }\nhttp {\n  access_log off;\n"
                  "  client_body_temp_path " + p + "/body;\n  proxy_temp_path " + p + "/proxy;\n"
                  "  fastcgi_temp_path " + p + "/fastcgi;\n  uwsgi_temp_path " + p + "/uwsgi;\n"
                  "  scgi_temp_path " + p + "/scgi;\n  limit_rate " + std::to_string(kBytesPerSecond) + ";\n"
                  "  server {\n    listen 127.0.0.1:" + std::to_string(port) + ";\n    include " +
                  (workspace.site() / "nginx-vemo.conf").string() + ";\n  }\n}\n");
    // -e names the error log before the configuration is read, so early messages land in the
    // workspace too.
    return std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/sbin/nginx", "-p", p, "-e", p + "/logs/error.log", "-c", (prefix / "nginx.conf").string()});
}

// Connections that send the start of a request and then nothing, as long as they live.
class SlowHeaderClients {
public:
    SlowHeaderClients(int port, int count) {
        // The blank line that ends the headers is left out, so the server has to keep waiting for
        // the rest.
        const std::string start = "GET /vado/?v=0&appid=12 HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        for (int i = 0; i < count; ++i) {
            const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                ::send(socket, start.data(), start.size(), MSG_NOSIGNAL);
            sockets_.push_back(socket);
        }
    }
    // A copy would close the same descriptors a second time.
    SlowHeaderClients(const SlowHeaderClients&) = delete;
    SlowHeaderClients& operator=(const SlowHeaderClients&) = delete;
    ~SlowHeaderClients() {
        for (const int socket : sockets_) ::close(socket);
    }

private:
    std::vector<int> sockets_;
};

// Sorts its own copy and takes the nearest rank; an empty list gives 0. With 40 times, fraction
// 0.5 gives 0.5 * 39 + 0.5 = 20, the 21st smallest, and 0.99 gives 39.11, cut to 39, the largest.
// With all 40 queries answered, p99 and max are therefore the same figure.
double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

using Starter = std::function<std::unique_ptr<ChildProcess>(const Workspace&, int)>;

// Runs one scenario against the server that start launches. The workspace is declared before the
// server, so it outlives the process that reads from it. Either count may be 0, which leaves that
// kind of load out.
void runMorning(benchmark::State& state, const Starter& start, int downloadCount, int slowClients) {
    const Workspace workspace;
    const int port = platform::testing::freeLoopbackPort();
    const auto server = start(workspace, port);
    if (!platform::testing::waitUntilListening(port, 10s)) {
        state.SkipWithError(("the server did not start: " + server->errors()).c_str());
        return;
    }
    // Publishing, starting and stopping the server stay outside this loop, and so outside the
    // measured time.
    for (auto _ : state) {
        std::atomic<int> whole{0};
        const SlowHeaderClients slow(port, slowClients);
        std::vector<std::thread> downloads;
        for (int i = 0; i < downloadCount; ++i) {
            // Each thread has its own client, and so its own connection and throttle. Capturing by
            // reference holds because the threads are joined before whole goes out of scope.
            downloads.emplace_back([&] {
                httplib::Client client("127.0.0.1", port);
                client.set_connection_timeout(30s);
                client.set_read_timeout(30s);
                const auto reply = client.Get("/vidaroda/12/26/update.zip");
                // Failed requests, other statuses and bodies of 131,072 bytes or less are not
                // counted.
                if (reply && reply->status == 200 && reply->body.size() > kFileBytes / 2) ++whole;
            });
        }
        std::this_thread::sleep_for(500ms);  // every download under way
        std::vector<double> times;
        int failed = 0;
        for (int i = 0; i < kQueries; ++i) {
            // A new client for each query makes its time include opening the connection.
            httplib::Client client("127.0.0.1", port);
            client.set_connection_timeout(10s);
            client.set_read_timeout(10s);
            const auto begin = Clock::now();
            // Asks as version 25 while the store holds 26, so a right answer has to name 26.
            const auto reply = client.Get("/vado/?v=25&appid=12");
            const std::chrono::duration<double, std::milli> took = Clock::now() - begin;
            // Failed queries add no time. The percentiles cover answered queries only and have to
            // be read together with queries_failed.
            if (!reply || reply->status != 200 || reply->body.find("\"ver\":26") == std::string::npos) ++failed;
            else times.push_back(took.count());
            std::this_thread::sleep_for(50ms);
        }
        for (auto& thread : downloads) thread.join();
        state.counters["query_p50_ms"] = percentile(times, 0.5);
        state.counters["query_p99_ms"] = percentile(times, 0.99);
        // For an empty list max_element returns the end iterator, which must not be dereferenced.
        state.counters["query_max_ms"] = times.empty() ? 0 : *std::max_element(times.begin(), times.end());
        state.counters["queries_failed"] = failed;
        state.counters["downloads_whole"] = whole.load();
    }
    // The server is asked to end and waited for while its workspace still exists.
    server->signal(SIGTERM);
    server->waitForExit(10s);
}

void morningOurs(benchmark::State& state) { runMorning(state, startOurs, kDownloads, 0); }
void morningNginx(benchmark::State& state) { runMorning(state, startNginx, kDownloads, 0); }
// 64 connections that never finish their headers, and the queries behind them.
void slowHeadersOurs(benchmark::State& state) { runMorning(state, startOurs, 0, 64); }
void slowHeadersNginx(benchmark::State& state) { runMorning(state, startNginx, 0, 64); }

// One pass is enough to hold all 40 queries and sleeps at least 2.5 s. Real time is used because
// this thread mostly sleeps or waits, which its CPU time would not show.
BENCHMARK(morningOurs)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(morningNginx)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(slowHeadersOurs)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(slowHeadersNginx)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) return 1;
    reporter.printRatio("256 throttled downloads with queries, vemo-update-server / nginx", "morningOurs", "morningNginx");
    reporter.printRatio("64 slow-header clients with queries, vemo-update-server / nginx", "slowHeadersOurs",
                        "slowHeadersNginx");
    return 0;
}
