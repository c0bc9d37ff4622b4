// copyPixels against memcpy of the same bytes: a replacing copy between buffers of one
// format should cost what moving the memory costs. Prints the ratio after the runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/gfx/PixelBuffer.h"

#include "RatioReporter.h"

namespace {

constexpr int kSide = 1024;
constexpr std::size_t kBytes = std::size_t(kSide) * kSide * 4;

void copyPixels(benchmark::State& state) {
    platform::PixelBuffer source(kSide, kSide, true, 0x80336699);
    platform::PixelBuffer destination(kSide, kSide, true, 0);
    bool merge = state.range(0) != 0;
    for (auto _ : state) {
        destination.copyPixels(source, source.rect(), {0, 0}, merge);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes));
}
BENCHMARK(copyPixels)->ArgName("merge")->Arg(0)->Arg(1);

// Not whole rows: one copy per row.
void copyInnerPixels(benchmark::State& state) {
    platform::PixelBuffer source(kSide, kSide, true, 0x80336699);
    platform::PixelBuffer destination(kSide, kSide, true, 0);
    for (auto _ : state) {
        destination.copyPixels(source, {1, 1, kSide - 2, kSide - 2}, {1, 1});
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * (kSide - 2) * (kSide - 2) * 4);
}
BENCHMARK(copyInnerPixels);

void memcpyPixels(benchmark::State& state) {
    std::vector<std::uint32_t> source(std::size_t(kSide) * kSide, 0x80336699);
    std::vector<std::uint32_t> destination(source.size());
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), kBytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes));
}
BENCHMARK(memcpyPixels);


}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) return 1;
    reporter.printRatio("copyPixels/memcpy", "copyPixels/merge:0", "memcpyPixels");
    reporter.printRatio("copyPixels with mergeAlpha/memcpy", "copyPixels/merge:1", "memcpyPixels");
    return 0;
}
