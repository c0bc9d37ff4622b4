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

// The console output, plus the mean time of every benchmark for the closing ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal, so that saved output stays plain text.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                Mean& mean = means_[run.benchmark_name()];
                mean.total += run.GetAdjustedRealTime();
                mean.count += 1;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Mean time of the named run; 0 when it did not run.
    double mean(const std::string& name) const {
        auto found = means_.find(name);
        return found == means_.end() ? 0 : found->second.total / found->second.count;
    }

private:
    struct Mean {
        double total = 0;
        int count = 0;
    };
    std::map<std::string, Mean> means_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    double copy = reporter.mean("copyPixels/merge:0");
    double merge = reporter.mean("copyPixels/merge:1");
    double plain = reporter.mean("memcpyPixels");
    if (copy > 0 && plain > 0) {
        std::printf("copyPixels/memcpy ratio: %.2f\n", copy / plain);
    }
    if (merge > 0 && plain > 0) {
        std::printf("copyPixels with mergeAlpha/memcpy ratio: %.2f\n", merge / plain);
    }
    return 0;
}
