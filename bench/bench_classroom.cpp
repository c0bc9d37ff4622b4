// Fan-out of a lesson to 50 students on loopback, the teacher collecting every 100 ms:
// time from the teacher's getData to each student's update, p50 and p99, and the blobs
// lost or reordered. The peer is the same fan-out with bare MQTT clients (one publisher,
// 50 subscribers, no classroom link), which is what the broker itself costs.
//
// A late joiner: after five minutes of drawing (3000 blobs), the time from a student's
// start to its copy showing the teacher's state, and the size of the teacher's answer. The
// peer is a bare client's connection that takes one retained message.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "RatioReporter.h"
#include "apps/classroom/ClassroomSettings.h"
#include "apps/classroom/StudentLink.h"
#include "apps/classroom/TeacherLink.h"
#include "platform/core/EventLoop.h"
#include "platform/net/MqttClient.h"
#include "platform/testing/MosquittoBroker.h"
#include "plugin_sdk/BlobFormat.h"
#include "plugin_sdk/IPluginSnapshot.h"
#include "plugin_sdk/PluginComponent.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::Bytes;

// One iteration expects studentCount * blobCount = 50 * 60 = 3000 deliveries, and report() counts
// the lost ones against that product.
constexpr int studentCount = 50;
constexpr int blobCount = 60;  // six seconds of lesson
// Only the bare publisher's timer is given this period. The classroom run uses it just to size its
// wait, since nothing here passes it to TeacherLink.
constexpr std::int64_t collectMs = 100;

struct Figures {
    std::vector<double> latenciesMs;
    int lost = 0;
    int reordered = 0;

    // Sorts the samples in place, then takes the one at the truncated index without interpolating.
    // With 3000 samples, p = 0.99 gives 0.99 * 2999 = 2969.01, so index 2969; p = 0.5 gives index
    // 1499. Without samples the result is 0.
    double percentile(double p) {
        if (latenciesMs.empty()) return 0;
        std::sort(latenciesMs.begin(), latenciesMs.end());
        const auto at = static_cast<std::size_t>(p * static_cast<double>(latenciesMs.size() - 1));
        return latenciesMs[at];
    }
};

// Most significant byte first, which numberOf must mirror: 258 becomes 0, 0, 1, 2.
Bytes numbered(std::uint32_t n) {
    return {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 8),
            static_cast<std::uint8_t>(n)};
}

// A blob shorter than four bytes reads as 0, a number that is not sent because both senders start
// at 1. The bytes are widened before the shift so that a high first byte does not land in the sign
// bit of an int.
std::uint32_t numberOf(const Bytes& blob) {
    return blob.size() < 4 ? 0 : std::uint32_t(blob[0]) << 24 | std::uint32_t(blob[1]) << 16 | std::uint32_t(blob[2]) << 8 | blob[3];
}

// When each numbered blob left the teacher.
using SendTimes = std::map<std::uint32_t, Clock::time_point>;

// Keeps, per receiver, the latency of each blob and whether it came in order.
class Receiver {
public:
    Receiver(const SendTimes& sent, Figures& figures) : sent_(sent), figures_(figures) {}
    // Expects exactly the number after the highest one seen, so a gap, a late blob and a repeat
    // each add one to reordered. For 1, 3, 2, 4 the 3 and the 2 are counted, and 4 is in order
    // again.
    void received(const Bytes& blob) {
        const auto n = numberOf(blob);
        if (n != last_ + 1) ++figures_.reordered;
        // The maximum keeps a late blob from pulling the expectation back; otherwise the blob
        // after it would be counted as well.
        last_ = std::max(last_, n);
        ++count_;
        // A number without a send time still counts as received but gives no latency.
        if (const auto at = sent_.find(n); at != sent_.end()) {
            figures_.latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - at->second).count());
        }
    }
    int count() const { return count_; }

private:
    // Both are references to locals of the benchmark's iteration, shared by all its receivers, so
    // they have to be declared before the receivers and outlive them.
    const SendTimes& sent_;
    Figures& figures_;
    std::uint32_t last_ = 0;
    int count_ = 0;
};

// The teacher's side of the measurement: each blob handed out carries the next number, and its
// send time is stored under that number for the receivers to look up.
class CountingPlugin : public plugin_sdk::PluginComponent {
public:
    explicit CountingPlugin(SendTimes& sent) : sent_(sent) {}
    std::optional<Bytes> getData() override {
        // While counting is off no number is used up, so blob 1 leaves only once the students are
        // ready. After blobCount numbers it falls silent, which keeps the expected total fixed.
        if (!counting || next_ > blobCount) return std::nullopt;
        // Stamped before the blob is returned, so the latency includes the work the teacher's link
        // does with it.
        sent_[next_] = Clock::now();
        return numbered(next_++);
    }
    bool counting = false;

private:
    SendTimes& sent_;
    std::uint32_t next_ = 1;
};

class ReceivingPlugin : public plugin_sdk::PluginComponent {
public:
    explicit ReceivingPlugin(Receiver& receiver) : receiver_(receiver) {}
    void update(const Bytes& blob) override { receiver_.received(blob); }

private:
    Receiver& receiver_;
};

// The user names and passwords have to match those startBroker registers. All students share one
// account, and the bare clients take their options from here too, so both sides log in the same
// way.
classroom::ClassroomSettings settingsFor(const platform::testing::MosquittoBroker& broker, bool teacher) {
    classroom::ClassroomSettings settings;
    settings.brokers = {*platform::MqttAddress::parse(broker.address())};
    settings.classroom = "demo";
    settings.role = teacher ? classroom::ClassroomRole::Teacher : classroom::ClassroomRole::Student;
    settings.user = teacher ? "teacher" : "student";
    settings.password = teacher ? "bench-teacher" : "bench-student";
    return settings;
}

platform::testing::MosquittoBroker startBroker() {
    return platform::testing::MosquittoBroker({{"teacher", "bench-teacher"}, {"student", "bench-student"}},
                                              CLASSROOM_ACL_FILE);
}

// Turns one iteration's figures into counters and its time. Lost is the expected 3000 less all
// arrivals, so 2998 arrivals give 2.
void report(benchmark::State& state, Figures& figures, const std::vector<std::unique_ptr<Receiver>>& receivers) {
    int received = 0;
    for (const auto& r : receivers) received += r->count();
    const double p99 = figures.percentile(0.99);
    state.counters["p50_ms"] = figures.percentile(0.5);
    state.counters["p99_ms"] = p99;
    state.counters["lost"] = studentCount * blobCount - received;
    state.counters["reordered"] = figures.reordered;
    // The iteration's time is the p99 latency, not the length of the run. SetIterationTime takes
    // seconds, hence the division, and this is what makes the final ratio one of p99 to p99.
    state.SetIterationTime(p99 / 1000.0);
}

void BM_ClassroomFanOut(benchmark::State& state) {
    auto& loop = platform::EventLoop::get();
    for (auto _ : state) {
        auto broker = startBroker();
        SendTimes sent;
        Figures figures;
        std::vector<std::unique_ptr<Receiver>> receivers;
        std::vector<std::unique_ptr<ReceivingPlugin>> plugins;
        std::vector<std::unique_ptr<classroom::StudentLink>> students;
        for (int i = 0; i < studentCount; ++i) {
            receivers.push_back(std::make_unique<Receiver>(sent, figures));
            plugins.push_back(std::make_unique<ReceivingPlugin>(*receivers.back()));
            classroom::StudentHooks hooks;
            // Captures the plugin's own pointer, not the vector element: the vector may move its
            // elements as it grows, while the plugin stays where it is.
            hooks.openPlugin = [plugin = plugins.back().get()](const std::string&) -> plugin_sdk::IPluginSDK* { return plugin; };
            students.push_back(std::make_unique<classroom::StudentLink>(settingsFor(broker, false), std::move(hooks)));
            students.back()->start();
        }
        classroom::TeacherLink teacher(settingsFor(broker, true));
        teacher.start();
        const auto allUp = [&] {
            return teacher.linkState() == classroom::LinkState::Up &&
                   std::all_of(students.begin(), students.end(),
                               [](const auto& s) { return s->linkState() == classroom::LinkState::Up; });
        };
        loop.runUntil(allUp, 20000);
        CountingPlugin lesson(sent);
        teacher.open("Protractor", lesson);
        // Numbering starts only after the students have the plugin open, so that the time to open
        // it does not show up as lost or late blobs.
        loop.runUntil([&] {
            return std::all_of(students.begin(), students.end(), [](const auto& s) { return s->openPlugin() == "Protractor"; });
        }, 20000);
        lesson.counting = true;
        // 60 * 100 + 500 = 6500 ms: the lesson itself and half a second for the last blobs to
        // arrive.
        loop.runFor(blobCount * collectMs + 500);
        report(state, figures, receivers);
    }
}

// The peer: bare clients, the publisher on a 100 ms timer of the same loop.
void BM_BareMqttFanOut(benchmark::State& state) {
    auto& loop = platform::EventLoop::get();
    for (auto _ : state) {
        auto broker = startBroker();
        SendTimes sent;
        Figures figures;
        std::vector<std::unique_ptr<Receiver>> receivers;
        std::vector<std::unique_ptr<platform::MqttClient>> subscribers;
        // Each client gets a name of its own: the subscribers take 0 to 49 and the publisher
        // studentCount, 50.
        const auto options = [&](bool teacher, int i) {
            return settingsFor(broker, teacher).clientOptions("bare-" + std::to_string(i));
        };
        // Counts subscribe calls made, not the broker's answers to them, which is why a short wait
        // follows the runUntil below.
        int subscribed = 0;
        for (int i = 0; i < studentCount; ++i) {
            receivers.push_back(std::make_unique<Receiver>(sent, figures));
            subscribers.push_back(std::make_unique<platform::MqttClient>(options(false, i)));
            auto* client = subscribers.back().get();
            client->onConnected([client, &subscribed] {
                client->subscribe("vemo/demo/plugin/Protractor", 1);
                ++subscribed;
            });
            client->onMessage([r = receivers.back().get()](const platform::MqttMessage& message) { r->received(message.payload); });
            client->start();
        }
        platform::MqttClient publisher(options(true, studentCount));
        publisher.start();
        loop.runUntil([&] { return publisher.connected() && subscribed == studentCount; }, 20000);
        loop.runFor(200);  // the subscriptions taken
        std::uint32_t next = 1;
        // The send time is stored under next before numbered(next++) moves it on, the same order
        // as in CountingPlugin::getData.
        const auto timer = loop.startTimer(collectMs, blobCount, [&] {
            sent[next] = Clock::now();
            publisher.publish("vemo/demo/plugin/Protractor", numbered(next++), 1, false);
        });
        loop.runFor(blobCount * collectMs + 500);
        // The callback refers to locals of this iteration, so the timer must not outlive them.
        loop.cancel(timer);
        report(state, figures, receivers);
    }
}

// Six-value records, like the protractor's: a count, then the records.
class DrawingPlugin : public plugin_sdk::PluginComponent, public plugin_sdk::IPluginSnapshot {
public:
    // getData raises it and snapshot only reads it, so a snapshot repeats the last value collected
    // instead of making a new one.
    std::int32_t next = 0;
    std::optional<std::int32_t> shown;
    std::optional<Bytes> getData() override {
        ++next;
        return format().write({next, next, next, next, next, next});
    }
    // A blob that yields no values leaves shown as it was. All six values of a record are equal,
    // so the last one stands for the whole.
    void update(const Bytes& blob) override {
        const auto values = format().read(blob);
        if (!values.empty()) shown = values.back();
    }
    int snapshotVersion() const override { return currentVersion; }
    std::size_t recordCount(const Bytes& blob) const override { return format().recordCount(blob); }
    Bytes snapshot() const override { return format().write({next, next, next, next, next, next}); }

private:
    static const plugin_sdk::BlobFormat& format() {
        static const plugin_sdk::BlobFormat records(plugin_sdk::BlobLayout::CountedGroups, 6);
        return records;
    }
};

void BM_LateJoinToTheTeachersState(benchmark::State& state) {
    auto& loop = platform::EventLoop::get();
    for (auto _ : state) {
        auto broker = startBroker();
        classroom::TeacherLink teacher(settingsFor(broker, true));
        teacher.start();
        loop.runUntil([&] { return teacher.holdsClassroom(); }, 20000);
        DrawingPlugin lesson;
        teacher.open("Protractor", lesson);
        // Called directly instead of waiting for a timer: 3000 blobs at 100 ms each stand for 300
        // seconds of drawing.
        for (int blob = 0; blob < 3000; ++blob) teacher.collect();
        std::size_t answerBytes = 0;
        // The watcher listens to the state topics before the student starts, so that it can add up
        // the payload bytes of the answer.
        platform::MqttClient watcher(settingsFor(broker, false).clientOptions("watcher"));
        watcher.onConnected([&] { watcher.subscribe("vemo/demo/state/#", 1); });
        watcher.onMessage([&](const platform::MqttMessage& message) { answerBytes += message.payload.size(); });
        watcher.start();
        loop.runUntil([&] { return watcher.connected(); }, 20000);
        loop.runFor(200);

        DrawingPlugin copy;
        classroom::StudentHooks hooks;
        hooks.openPlugin = [&copy](const std::string&) -> plugin_sdk::IPluginSDK* { return &copy; };
        classroom::StudentLink student(settingsFor(broker, false), std::move(hooks));
        // The clock starts before the connection is made, as in the peer, so both times include
        // connecting.
        const auto began = Clock::now();
        student.start();
        // An empty shown equals no number, so this holds only after an update. lesson.next is read
        // afresh at each check.
        loop.runUntil([&] { return copy.shown == lesson.next; }, 20000);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
        // Gives the watcher time to receive the answer as well; ms is already taken, so this wait
        // is not measured.
        loop.runFor(100);
        state.counters["answer_bytes"] = double(answerBytes);
        state.SetIterationTime(ms / 1000.0);
    }
}

// The peer: a bare client connects, subscribes and takes one retained message.
void BM_BareConnectToARetainedMessage(benchmark::State& state) {
    auto& loop = platform::EventLoop::get();
    for (auto _ : state) {
        auto broker = startBroker();
        platform::MqttClient teacher(settingsFor(broker, true).clientOptions("bare-teacher"));
        teacher.start();
        loop.runUntil([&] { return teacher.connected(); }, 20000);
        // Published as retained and given 200 ms to reach the broker, so that the message is
        // already waiting when the student subscribes.
        teacher.publish("vemo/demo/control", numbered(1), 1, true);
        loop.runFor(200);
        bool heard = false;
        platform::MqttClient student(settingsFor(broker, false).clientOptions("bare-student"));
        student.onConnected([&] { student.subscribe("vemo/demo/control", 1); });
        student.onMessage([&](const platform::MqttMessage&) { heard = true; });
        const auto began = Clock::now();
        student.start();
        loop.runUntil([&] { return heard; }, 20000);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - began).count());
    }
}

// UseManualTime makes the library take the values given to SetIterationTime. The iteration counts
// are fixed; with three iterations the time is their mean, while a counter assigned in the loop
// keeps its last value.
BENCHMARK(BM_ClassroomFanOut)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareMqttFanOut)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LateJoinToTheTeachersState)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareConnectToARetainedMessage)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) return 1;
    // The plain function names suffice because the reporter's keys leave out the iteration and
    // manual-time suffixes. If a command-line filter skips either benchmark, its mean is 0 and no
    // ratio is printed.
    reporter.printRatio("classroom fan-out p99 against bare MQTT", "BM_ClassroomFanOut", "BM_BareMqttFanOut");
    reporter.printRatio("late join to the teacher's state against a bare connection", "BM_LateJoinToTheTeachersState",
                        "BM_BareConnectToARetainedMessage");
    return 0;
}
