// The piano's 88 key sounds: how long opening the piano takes on the event thread, how long
// until every key's sound is ready, and how much memory the sounds hold once ready and once
// every key has been played. Each measurement runs in a fresh child process, so that no
// sound is held from an earlier one. Peers: reading the 88 files into memory (time), and
// the size of the files (memory). Also what mixing a buffer of N playing keys costs the
// audio thread, against mixing the same keys decoded whole beforehand.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "DiskAudio.h"
#include "RatioReporter.h"
#include "platform/core/EventLoop.h"
#include "platform/host/SoundClip.h"
#include "platform/host/SoundReader.h"
#include "platform/host/VoiceMix.h"
#include "platform/host/Sound.h"
#include "platform/host/SoundPlayback.h"
#include "plugins/piano/PianoMedia.h"
#include "plugins/piano/PianoPlugin.h"
#include "plugins/piano/PianoSounds.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kMiB = 1024.0 * 1024.0;

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Bytes of heap in use, small and large blocks alike.
double heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

bool allSoundsReady() {
    for (int key = 1; key <= 88; ++key)
        if (!plugins::piano::PianoSounds::sound(key)->loaded()) return false;
    return true;
}

void waitForAllSounds() { platform::EventLoop::get().runUntil(allSoundsReady, 60000); }

// Plays every key once, stopped at once, and gives the loop half a second for what that
// starts and ends (a playing holds its decoder, about 70 KB, until the mixer frees it).
void playEveryKey() {
    for (int key = 1; key <= 88; ++key)
        if (auto channel = plugins::piano::PianoSounds::play(key)) channel->stop();
    platform::EventLoop::get().runFor(500);
}

// Runs measure in a child process and returns the figures it wrote; none, with the
// benchmark skipped, when the child failed.
std::vector<double> inChild(benchmark::State& state, std::size_t count,
                            const std::function<std::vector<double>()>& measure) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        const std::vector<double> figures = measure();
        (void)!::write(pipe_ends[1], figures.data(), figures.size() * sizeof(double));
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::vector<double> figures(count);
    const auto got = ::read(pipe_ends[0], figures.data(), count * sizeof(double));
    ::close(pipe_ends[0]);
    ::waitpid(child, nullptr, 0);
    if (got == static_cast<ssize_t>(count * sizeof(double))) return figures;
    state.SkipWithError("the child failed");
    return {};
}

// Opening the piano, as a host does, until every key's sound is ready.
void BM_PianoOpen(benchmark::State& state) {
    for (auto _ : state) {
        const auto figures = inChild(state, 2, [] {
            plugins::piano::PianoMedia::setFolder(PIANO_MEDIA_DIR);
            const auto start = Clock::now();
            auto piano = std::make_shared<plugins::piano::PianoPlugin>();
            const auto opened = Clock::now();
            waitForAllSounds();
            return std::vector<double>{milliseconds(opened - start), milliseconds(Clock::now() - start)};
        });
        if (figures.empty()) return;
        state.SetIterationTime(figures[1] / 1000);
        state.counters["open_ms"] = figures[0];
        state.counters["ready_ms"] = figures[1];
    }
}

// The 88 sounds alone: held once ready, and once every key has been played.
void BM_SoundsHeld(benchmark::State& state) {
    for (auto _ : state) {
        const auto figures = inChild(state, 3, [] {
            plugins::piano::PianoMedia::setFolder(PIANO_MEDIA_DIR);
            const double before = heapInUse();
            const auto start = Clock::now();
            plugins::piano::PianoSounds::preload();
            waitForAllSounds();
            const double ready = milliseconds(Clock::now() - start);
            const double held = heapInUse() - before;
            playEveryKey();
            return std::vector<double>{ready, held / kMiB, (heapInUse() - before) / kMiB};
        });
        if (figures.empty()) return;
        state.SetIterationTime(figures[0] / 1000);
        state.counters["held_MiB"] = figures[1];
        state.counters["held_after_playing_MiB"] = figures[2];
    }
}

std::vector<std::shared_ptr<const platform::SoundClip>> keyClips() {
    std::vector<std::shared_ptr<const platform::SoundClip>> clips;
    for (int key = 1; key <= 88; ++key) {
        std::ifstream in(std::filesystem::path(PIANO_MEDIA_DIR) / "music" / (std::to_string(key) + ".MP3"),
                         std::ios::binary);
        clips.push_back(platform::SoundClip::fromBytes(
            platform::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())));
    }
    return clips;
}

// What the audio thread spends on one buffer (256 frames) with N key sounds playing, each
// decoded as it plays.
void BM_MixPlayingKeys(benchmark::State& state) {
    const auto clips = keyClips();
    platform::VoiceMix mix;
    const auto voices = int(state.range(0));
    platform::VoiceMix::VoiceId round = 0;
    auto startAll = [&] {
        for (int i = 0; i < voices; ++i)
            mix.start(round * voices + i + 1, std::make_unique<platform::SoundReader>(clips[std::size_t(i % 88)], 0), 0.5);
    };
    startAll();
    std::vector<std::int16_t> out(2 * 256);
    int buffers = 0;
    for (auto _ : state) {
        mix.mix(out.data(), 256);
        // Within the shortest sound (4.5 s), then all again from their starts.
        if (++buffers == 700) {
            state.PauseTiming();
            for (int i = 0; i < voices; ++i) mix.stop(round * voices + i + 1);
            ++round;
            startAll();
            mix.collect();
            buffers = 0;
            state.ResumeTiming();
        }
    }
}

// The peer: the same buffers from the key sounds decoded whole beforehand (as they were
// held before), summed the same way.
void BM_MixDecodedKeys(benchmark::State& state) {
    const auto clips = keyClips();
    const auto voices = int(state.range(0));
    std::vector<std::vector<std::int16_t>> decoded;
    for (int i = 0; i < voices; ++i) {
        platform::SoundReader reader(clips[std::size_t(i % 88)], 0);
        if (reader.channels() != 1) {
            state.SkipWithError("the key sounds are mono");
            return;
        }
        std::vector<std::int16_t> samples(700 * 256);
        reader.read(samples.data(), int(samples.size()));
        decoded.push_back(std::move(samples));
    }
    std::vector<float> sum(2 * 256);
    std::vector<std::int16_t> out(2 * 256);
    std::size_t at = 0;
    for (auto _ : state) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (const auto& samples : decoded)
            for (std::size_t f = 0; f < 256; ++f) {
                const float sample = float(samples[at + f]) * 0.5f;
                sum[2 * f] += sample;
                sum[2 * f + 1] += sample;
            }
        for (std::size_t i = 0; i < sum.size(); ++i)
            out[i] = std::int16_t(std::lrint(std::clamp(sum[i], -32768.0f, 32767.0f)));
        benchmark::DoNotOptimize(out.data());
        at = (at + 256) % (700 * 256);
    }
}

// The peer: the 88 files read into memory.
void BM_ReadSoundFiles(benchmark::State& state) {
    double bytes = 0;
    for (auto _ : state) {
        std::vector<std::vector<char>> files;
        for (int key = 1; key <= 88; ++key) {
            std::ifstream in(std::filesystem::path(PIANO_MEDIA_DIR) / "music" / (std::to_string(key) + ".MP3"),
                             std::ios::binary);
            files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        bytes = 0;
        for (const auto& file : files) bytes += double(file.size());
        benchmark::DoNotOptimize(files.data());
    }
    state.counters["files_MiB"] = bytes / kMiB;
}

BENCHMARK(BM_PianoOpen)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoundsHeld)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSoundFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixPlayingKeys)->ArgName("voices")->Arg(1)->Arg(30)->Arg(220)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixDecodedKeys)->ArgName("voices")->Arg(1)->Arg(30)->Arg(220)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    mixIntoTheDiskDriver();
    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) return 1;
    reporter.printRatio("every key's sound ready vs reading the 88 files", "BM_SoundsHeld", "BM_ReadSoundFiles");
    reporter.printRatio("sound held once ready vs the files' size", "BM_SoundsHeld#held_MiB",
                        "BM_ReadSoundFiles#files_MiB");
    reporter.printRatio("sound held once every key has played vs the files' size",
                        "BM_SoundsHeld#held_after_playing_MiB", "BM_ReadSoundFiles#files_MiB");
    for (const char* voices : {"1", "30", "220"})
        reporter.printRatio(std::string("mixing a buffer of ") + voices + " key sounds, decoded as they play, vs decoded whole",
                            std::string("BM_MixPlayingKeys/voices:") + voices, std::string("BM_MixDecodedKeys/voices:") + voices);
    return 0;
}
