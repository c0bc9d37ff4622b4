// Key link note to sound: from keylink reading a MIDI event (translating and sending it)
// to the piano's mixer, over loopback TCP, on the real clock, with real mixing: SDL's
// "disk" driver writes the mixed buffers to /dev/null and keeps real time (another driver
// can be chosen with SDL_AUDIODRIVER). Two figures per note: until the piano has started
// the key's sound, and until the first mixed buffer of the device that holds it.
// The peer is the bare transport and device: the same line sent over a loopback TCP
// connection, read back by poll and recv, then a wait for the next buffer of a bare SDL
// audio device of the same size. Latencies are p50 and p99 in microseconds over the notes
// of a run; PianoSounds::play itself is timed as well. With sustain on (the argument 1),
// every sound rings 2 s past its release, so that the mixer has a lesson's many voices
// (and more) to mix while notes arrive.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <random>
#include <vector>

#include "LinkServer.h"
#include "NoteTranslator.h"
#include "DiskAudio.h"
#include "RatioReporter.h"
#include "platform/core/EventLoop.h"
#include "platform/host/AudioDevice.h"
#include "platform/host/DeviceSoundMixer.h"
#include "platform/host/Sound.h"
#include "platform/host/SoundMixer.h"
#include "platform/host/SoundPlayback.h"
#include "plugins/piano/Control_YinYu.h"
#include "plugins/piano/PianoMedia.h"
#include "plugins/piano/PianoPlugin.h"
#include "plugins/piano/PianoSounds.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kNotes = 1000;

double microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void reportPercentiles(benchmark::State& state, std::vector<double>& latencies, const std::string& prefix = "") {
    std::sort(latencies.begin(), latencies.end());
    state.counters[prefix + "p50_us"] = latencies[latencies.size() / 2];
    state.counters[prefix + "p99_us"] = latencies[latencies.size() * 99 / 100];
}

// Waits, spinning, until heard holds; false after a second.
template <typename Heard>
bool spinUntil(Heard heard) {
    const auto give_up = Clock::now() + std::chrono::seconds(1);
    while (!heard())
        if (Clock::now() > give_up) return false;
    return true;
}

// A pause of 0 to 12 ms before each note, so that notes fall anywhere in the device's
// buffer period, as a player's do, not just after the buffer the last one waited for.
void pauseBeforeNote() {
    static std::minstd_rand random(2024);
    const auto until = Clock::now() + std::chrono::microseconds(random() % 12000);
    while (Clock::now() < until) {
    }
}

platform::DeviceSoundMixer* deviceMixer() {
    return dynamic_cast<platform::DeviceSoundMixer*>(platform::SoundMixer::current().get());
}

// The teacher's piano connected to an in-process key link service, every sound loaded.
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

    struct Timing {
        Clock::duration started;  // the piano has started the sound
        Clock::duration heard;    // a finished buffer of the device holds it (0 on a silent mixer)
    };

    // Sends one note and runs the loop until the piano has recorded it (its sound was
    // started just before), then waits for the mixer to have mixed it.
    Timing note(int midiNote, bool press) {
        const std::size_t before = piano->pendingRecords();
        const std::uint8_t midi[3] = {std::uint8_t(press ? 0x90 : 0x80), std::uint8_t(midiNote), 100};
        const auto start = Clock::now();
        server.send(*translator.translate(midi, 3));
        platform::EventLoop::get().runUntil([&] { return piano->pendingRecords() > before; }, 5000);
        Timing timing{Clock::now() - start, {}};
        if (auto* mixer = deviceMixer(); mixer && press) {
            const auto voice = mixer->lastStarted();
            spinUntil([&] { return mixer->lastHeard() >= voice; });
            timing.heard = Clock::now() - start;
        }
        return timing;
    }
};

KeyLinkRig& rig() {
    static KeyLinkRig instance;
    return instance;
}

void BM_KeyLinkNoteToSound(benchmark::State& state) {
    KeyLinkRig& keyLink = rig();
    if (keyLink.server.greetedCount() != 1) {
        state.SkipWithError("the piano did not connect");
        return;
    }
    if (!deviceMixer()) {
        state.SkipWithError("no audio device: the piano plays on the silent mixer");
        return;
    }
    auto& panel = *keyLink.piano->control_yinyu();
    if (state.range(0) == 1) panel.yanyin_open();
    else panel.yanyin_close();
    for (auto _ : state) {
        std::vector<double> started, heard;
        started.reserve(kNotes);
        heard.reserve(kNotes);
        for (int i = 0; i < kNotes; ++i) {
            const int note = 21 + i % 60;  // keys 1 to 60 after the transposition
            pauseBeforeNote();
            const auto timing = keyLink.note(note, true);
            started.push_back(microseconds(timing.started));
            heard.push_back(microseconds(timing.heard));
            if (!keyLink.piano->channel()) state.SkipWithError("a key's sound did not start");
            keyLink.note(note, false);
            keyLink.piano->getData();
        }
        reportPercentiles(state, started, "start_");
        reportPercentiles(state, heard, "mixed_");
    }
    state.counters["audio_buffer_frames"] = platform::AudioDevice::kBufferFrames;
}

// PianoSounds::play alone on the device mixer, with the last 256 sounds ringing (about
// 1.5 s of them), the older ones stopped.
void BM_PianoSoundsPlay(benchmark::State& state) {
    rig();
    for (auto _ : state) {
        std::vector<double> latencies;
        latencies.reserve(kNotes);
        std::deque<std::shared_ptr<platform::SoundPlayback>> ringing;
        for (int i = 0; i < kNotes; ++i) {
            pauseBeforeNote();
            const auto start = Clock::now();
            auto channel = plugins::piano::PianoSounds::play(1 + i % 60);
            latencies.push_back(microseconds(Clock::now() - start));
            if (channel) ringing.push_back(channel);
            if (ringing.size() > 256) {
                ringing.front()->stop();
                ringing.pop_front();
            }
        }
        for (auto& channel : ringing) channel->stop();
        reportPercentiles(state, latencies);
    }
}

// A key's sound on a device mixer that has not opened the device yet (as after a silence),
// to the first mixed buffer that holds it; "open_us" is the start itself, which opens the
// device. Its peer is the same sound on a mixer whose device is open.
void BM_FirstSoundAfterSilence(benchmark::State& state) {
    rig();
    const bool closed = state.range(0) == 1;
    for (auto _ : state) {
        std::vector<double> heard, starts;
        for (int i = 0; i < 50; ++i) {
            if (closed) {
                platform::SoundMixer::select(platform::SoundMixer::Kind::Silent);
                platform::SoundMixer::select(platform::SoundMixer::Kind::Device);
            }
            auto* mixer = deviceMixer();
            if (!mixer) {
                state.SkipWithError("no audio device");
                return;
            }
            pauseBeforeNote();
            const auto start = Clock::now();
            auto channel = plugins::piano::PianoSounds::play(40);
            starts.push_back(microseconds(Clock::now() - start));
            const auto voice = mixer->lastStarted();
            spinUntil([&] { return mixer->lastHeard() >= voice; });
            heard.push_back(microseconds(Clock::now() - start));
            if (channel) channel->stop();
        }
        reportPercentiles(state, heard, "mixed_");
        reportPercentiles(state, starts, "open_");
    }
}

// A bare SDL audio device of the same buffer size: counts the buffers begun and finished.
class BareDevice {
public:
    BareDevice() {
        SDL_InitSubSystem(SDL_INIT_AUDIO);
        SDL_AudioSpec wanted{};
        wanted.freq = 44100;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 2;
        wanted.samples = platform::AudioDevice::kBufferFrames;
        wanted.callback = [](void* self, Uint8* stream, int length) {
            auto* device = static_cast<BareDevice*>(self);
            device->begun_.fetch_add(1);
            SDL_memset(stream, 0, std::size_t(length));
            device->done_.fetch_add(1);
        };
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        id_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (id_ != 0) SDL_PauseAudioDevice(id_, 0);
    }
    ~BareDevice() {
        if (id_ != 0) SDL_CloseAudioDevice(id_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool open() const { return id_ != 0; }
    // Waits for the end of the first buffer begun after now.
    void waitForNextBuffer() const {
        const auto begun = begun_.load();
        spinUntil([&] { return done_.load() > begun; });
    }

private:
    SDL_AudioDeviceID id_ = 0;
    std::atomic<std::uint64_t> begun_{0};
    std::atomic<std::uint64_t> done_{0};
};

// The same lines (a press and a release per note) over a bare loopback TCP connection,
// read back with poll and recv; each press then waits for the next buffer of a bare device.
void BM_LoopbackLineToNextBuffer(benchmark::State& state) {
    BareDevice device;
    if (!device.open()) {
        state.SkipWithError("no audio device");
        return;
    }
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
        std::vector<double> lines, buffers;
        lines.reserve(kNotes);
        buffers.reserve(kNotes);
        for (int i = 0; i < kNotes; ++i) {
            pauseBeforeNote();
            const auto start = Clock::now();
            ::send(sender, line, sizeof line - 1, MSG_NOSIGNAL);
            pollfd ready{receiver, POLLIN, 0};
            ::poll(&ready, 1, 5000);
            benchmark::DoNotOptimize(::recv(receiver, bytes, sizeof bytes, 0));
            lines.push_back(microseconds(Clock::now() - start));
            device.waitForNextBuffer();
            buffers.push_back(microseconds(Clock::now() - start));
            // and its release, as the piano gets one for every note
            ::send(sender, line, sizeof line - 1, MSG_NOSIGNAL);
            ::poll(&ready, 1, 5000);
            benchmark::DoNotOptimize(::recv(receiver, bytes, sizeof bytes, 0));
        }
        reportPercentiles(state, lines, "line_");
        reportPercentiles(state, buffers, "mixed_");
    }
    ::close(receiver);
    ::close(sender);
    ::close(listener);
}

BENCHMARK(BM_KeyLinkNoteToSound)->ArgName("sustain")->Arg(0)->Arg(1)->Iterations(1)->Repetitions(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSoundAfterSilence)->ArgName("closed")->Arg(1)->Arg(0)->Iterations(1)->Repetitions(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PianoSoundsPlay)->Iterations(1)->Repetitions(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoopbackLineToNextBuffer)->Iterations(1)->Repetitions(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    mixIntoTheDiskDriver();
    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) return 1;
    reporter.printRatio("key link note to first mixed buffer, p99, vs bare line and next buffer",
                        "BM_KeyLinkNoteToSound/sustain:0#mixed_p99_us", "BM_LoopbackLineToNextBuffer#mixed_p99_us");
    reporter.printRatio("the same with every sound ringing 2 s past its release",
                        "BM_KeyLinkNoteToSound/sustain:1#mixed_p99_us", "BM_LoopbackLineToNextBuffer#mixed_p99_us");
    reporter.printRatio("first sound after a silence (the device opened for it) to first mixed buffer, p99, vs device open",
                        "BM_FirstSoundAfterSilence/closed:1#mixed_p99_us", "BM_FirstSoundAfterSilence/closed:0#mixed_p99_us");
    reporter.printRatio("key link note to sound start, p99, vs bare line", "BM_KeyLinkNoteToSound/sustain:0#start_p99_us",
                        "BM_LoopbackLineToNextBuffer#line_p99_us");
    return 0;
}
