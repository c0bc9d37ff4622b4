// The piano's 88 key sounds: how long opening the piano takes on the event thread, how long
// until every key's sound is ready, and how much memory the sounds hold once ready and once
// every key has been played. Each measurement runs in a fresh child process, so that no
// sound is held from an earlier one. Peers: reading the 88 files into memory (time), and
// the size of the files (memory).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "DiskAudio.h"
#include "RatioReporter.h"
#include "platform/core/EventLoop.h"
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
    return 0;
}
