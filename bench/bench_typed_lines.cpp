// keylink's reader of typed lines (--stdin): 32 MB of input read in 4 KB pieces, once as
// typed notes and once as one line that never ends. The peer is the floor of any line
// reader: the same pieces read and searched for line feeds with memchr.
#include <benchmark/benchmark.h>

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>

#include "RatioReporter.h"
#include "TypedLineReader.h"

namespace {

constexpr std::size_t kInput = 32u << 20;

// A file in memory holding the input, read from its start by each run.
int inputFile(bool notes) {
    const int fd = ::memfd_create(notes ? "notes" : "endless", MFD_CLOEXEC);
    std::string piece;
    if (notes) {
        while (piece.size() < (1u << 20)) piece += "144,60,100\n128,60,0\n";
        piece.resize(1u << 20);
    } else {
        piece.assign(1u << 20, '1');
    }
    for (std::size_t written = 0; written < kInput; written += piece.size())
        if (::write(fd, piece.data(), piece.size()) != ssize_t(piece.size())) return -1;
    return fd;
}

void BM_TypedLines(benchmark::State& state) {
    const int fd = inputFile(state.range(0) == 1);
    const std::atomic<bool> stop = false;
    std::size_t relayed = 0;
    for (auto _ : state) {
        ::lseek(fd, 0, SEEK_SET);
        keylink::readTypedLines(
            fd, [&](const std::uint8_t*, std::size_t) { ++relayed; }, [](const std::string&) {}, stop);
    }
    benchmark::DoNotOptimize(relayed);
    state.SetBytesProcessed(std::int64_t(state.iterations() * kInput));
    ::close(fd);
}

void BM_ReadAndFindLineFeeds(benchmark::State& state) {
    const int fd = inputFile(state.range(0) == 1);
    char bytes[4096];
    std::size_t lines = 0;
    for (auto _ : state) {
        ::lseek(fd, 0, SEEK_SET);
        for (ssize_t got; (got = ::read(fd, bytes, sizeof bytes)) > 0;)
            for (const char* at = bytes; (at = static_cast<const char*>(std::memchr(at, '\n', bytes + got - at)));
                 ++at)
                ++lines;
    }
    benchmark::DoNotOptimize(lines);
    state.SetBytesProcessed(std::int64_t(state.iterations() * kInput));
    ::close(fd);
}

BENCHMARK(BM_TypedLines)->ArgName("notes")->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndFindLineFeeds)->ArgName("notes")->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) return 1;
    reporter.printRatio("32 MB of typed notes vs reading and finding line feeds", "BM_TypedLines/notes:1",
                        "BM_ReadAndFindLineFeeds/notes:1");
    reporter.printRatio("32 MB without a line feed vs reading and finding line feeds", "BM_TypedLines/notes:0",
                        "BM_ReadAndFindLineFeeds/notes:0");
    return 0;
}
