// Key link note to sound start: from keylink reading a MIDI event (translating and sending
// it) to the piano's mixer starting that key's sound, over loopback TCP, on the real clock.
// The peer is the bare transport: the same line sent over a loopback TCP connection and
// read back by poll and recv in the same process. Latencies are reported as p50 and p99
// (microseconds) over the notes of a run; the audio device's buffer is printed with them.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "LinkServer.h"
#include "NoteTranslator.h"
#include "RatioReporter.h"
#include "platform/core/EventLoop.h"
#include "platform/host/AudioDevice.h"
#include "platform/host/Sound.h"
#include "platform/host/SoundPlayback.h"
#include "plugins/piano/PianoMedia.h"
#include "plugins/piano/PianoPlugin.h"
#include "plugins/piano/PianoSounds.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kNotes = 1000;

double microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void reportPercentiles(benchmark::State& state, std::vector<double>& latencies) {
    std::sort(latencies.begin(), latencies.end());
    state.counters["p50_us"] = latencies[latencies.size() / 2];
    state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
}

// The teacher's piano connected to an in-process key link service, every sound decoded.
struct KeyLinkRig {
    keylink::LinkServer server{0, [](const std::string&) {}};
    keylink::NoteTranslator translator;
    std::shared_ptr<plugins::piano::PianoPlugin> piano;

    KeyLinkRig() {
        plugins::piano::PianoMedia::setFolder(PIANO_MEDIA_DIR);
        piano = std::make_shared<plugins::piano::PianoPlugin>();
        piano->setKeyLinkPort(server.port());
        piano->setupTeach();
        auto& loop = platform::EventLoop::get();
        loop.runUntil([&] { return server.greetedCount() == 1; }, 10000);
        loop.runUntil(
            [] {
                for (int key = 1; key <= 88; ++key)
                    if (!plugins::piano::PianoSounds::sound(key)->loaded()) return false;
                return true;
            },
            60000);
    }

    // Sends one note and runs the loop until the piano has recorded it (its sound was
    // started just before); returns the time taken.
    Clock::duration note(int midiNote, bool press) {
        const std::size_t before = piano->pendingRecords();
        const std::uint8_t midi[3] = {std::uint8_t(press ? 0x90 : 0x80), std::uint8_t(midiNote), 100};
        const auto start = Clock::now();
        server.send(*translator.translate(midi, 3));
        platform::EventLoop::get().runUntil([&] { return piano->pendingRecords() > before; }, 5000);
        return Clock::now() - start;
    }
};

void BM_KeyLinkNoteToSoundStart(benchmark::State& state) {
    static KeyLinkRig rig;
    if (rig.server.greetedCount() != 1) {
        state.SkipWithError("the piano did not connect");
        return;
    }
    for (auto _ : state) {
        std::vector<double> latencies;
        latencies.reserve(kNotes);
        for (int i = 0; i < kNotes; ++i) {
            const int note = 21 + i % 60;  // keys 1 to 60 after the transposition
            latencies.push_back(microseconds(rig.note(note, true)));
            if (!rig.piano->channel()) state.SkipWithError("a key's sound did not start");
            rig.note(note, false);
            rig.piano->getData();
        }
        reportPercentiles(state, latencies);
    }
    state.counters["audio_buffer_frames"] = platform::AudioDevice::kBufferFrames;
}

// The same lines (a press and a release per note) over a bare loopback TCP connection,
// read back with poll and recv.
void BM_LoopbackLine(benchmark::State& state) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 1);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const int sender = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(sender, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int receiver = ::accept(listener, nullptr, nullptr);
    const int on = 1;
    ::setsockopt(sender, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const char line[] = "144,83,100\n";
    char bytes[64];
    for (auto _ : state) {
        std::vector<double> latencies;
        latencies.reserve(kNotes);
        for (int i = 0; i < kNotes; ++i) {
            const auto start = Clock::now();
            ::send(sender, line, sizeof line - 1, MSG_NOSIGNAL);
            pollfd ready{receiver, POLLIN, 0};
            ::poll(&ready, 1, 5000);
            benchmark::DoNotOptimize(::recv(receiver, bytes, sizeof bytes, 0));
            latencies.push_back(microseconds(Clock::now() - start));
            // and its release, as the piano gets one for every note
            ::send(sender, line, sizeof line - 1, MSG_NOSIGNAL);
            ::poll(&ready, 1, 5000);
            benchmark::DoNotOptimize(::recv(receiver, bytes, sizeof bytes, 0));
        }
        reportPercentiles(state, latencies);
    }
    ::close(receiver);
    ::close(sender);
    ::close(listener);
}

BENCHMARK(BM_KeyLinkNoteToSoundStart)->Iterations(1)->Repetitions(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoopbackLine)->Iterations(1)->Repetitions(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) return 1;
    reporter.printRatio("key link note to sound start (1,000 notes, with their releases) vs bare loopback lines",
                        "BM_KeyLinkNoteToSoundStart", "BM_LoopbackLine");
    return 0;
}
