// How often an idle, connected MQTT client's network thread wakes: the context switches of
// the process's busiest thread over a few idle seconds, per second. Ours is MqttClient on a
// real mosquitto; the peer is libmosquitto's own network thread (mosquitto_loop_start) on
// the same broker. The reported "time" of each run is its wake-ups per second.

#include <dirent.h>
#include <mosquitto.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "RatioReporter.h"
#include "platform/core/EventLoop.h"
#include "platform/net/MqttClient.h"
#include "platform/testing/MosquittoBroker.h"
#include "platform/testing/TempDir.h"

namespace {

constexpr std::int64_t idleMs = 12000;  // past one keep-alive exchange (10 s)
const char* const account = "bench";
const char* const password = "bench-pw";

// Context switches (voluntary and not) of each thread of this process, by thread id.
std::map<std::string, long> switchesByThread() {
    std::map<std::string, long> counts;
    DIR* tasks = ::opendir("/proc/self/task");
    if (tasks == nullptr) return counts;
    while (const dirent* entry = ::readdir(tasks)) {
        const std::string id = entry->d_name;
        if (id == "." || id == "..") continue;
        std::ifstream status("/proc/self/task/" + id + "/status");
        long total = 0;
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::stol(line.substr(line.find(':') + 1));
        }
        counts[id] = total;
    }
    ::closedir(tasks);
    return counts;
}

// The most wake-ups per second of any thread but the calling one over `ms` of idling.
double busiestThreadWakeups(std::int64_t ms, const std::function<void(std::int64_t)>& idle) {
    const auto before = switchesByThread();
    idle(ms);
    const auto after = switchesByThread();
    const std::string self = std::to_string(::gettid());
    long most = 0;
    for (const auto& [id, count] : after) {
        if (id == self) continue;
        const auto was = before.find(id);
        most = std::max(most, count - (was == before.end() ? 0 : was->second));
    }
    return double(most) * 1000.0 / double(ms);
}

platform::testing::MosquittoBroker startBroker() {
    // Anyone logged in may do anything: this measures the client, not the rights.
    static const platform::testing::TempDir folder;
    const auto acl = folder.file("acl");
    std::ofstream(acl) << "pattern readwrite #\n";
    return platform::testing::MosquittoBroker({{account, password}}, acl);
}

void BM_MqttClientIdle(benchmark::State& state) {
    auto& loop = platform::EventLoop::get();
    for (auto _ : state) {
        auto broker = startBroker();
        platform::MqttClientOptions options;
        options.addresses = {*platform::MqttAddress::parse(broker.address())};
        options.clientId = "bench-idle";
        options.username = account;
        options.password = password;
        platform::MqttClient client(options);
        client.onConnected([&client] { client.subscribe("vemo/bench/#", 1); });
        client.start();
        loop.runUntil([&] { return client.connected(); }, 20000);
        loop.runFor(500);  // the subscription taken
        const double wakeups = busiestThreadWakeups(idleMs, [&](std::int64_t ms) { loop.runFor(ms); });
        state.counters["wakeups_per_s"] = wakeups;
        state.SetIterationTime(wakeups);
    }
}

// The peer: libmosquitto's own thread, idle on the same kind of connection.
void BM_LibraryThreadIdle(benchmark::State& state) {
    mosquitto_lib_init();
    for (auto _ : state) {
        auto broker = startBroker();
        mosquitto* handle = mosquitto_new("bench-idle-peer", true, nullptr);
        mosquitto_username_pw_set(handle, account, password);
        mosquitto_connect(handle, "127.0.0.1", broker.port(), 10);
        mosquitto_subscribe(handle, nullptr, "vemo/bench/#", 1);
        mosquitto_loop_start(handle);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double wakeups = busiestThreadWakeups(
            idleMs, [](std::int64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
        mosquitto_disconnect(handle);
        mosquitto_loop_stop(handle, false);
        mosquitto_destroy(handle);
        state.counters["wakeups_per_s"] = wakeups;
        state.SetIterationTime(wakeups);
    }
}

BENCHMARK(BM_MqttClientIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_LibraryThreadIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) return 1;
    reporter.printRatio("idle MQTT wake-ups per second against libmosquitto's own thread", "BM_MqttClientIdle",
                        "BM_LibraryThreadIdle");
    return 0;
}
