#pragma once

// Every benchmark program compares our figure with a peer's in one run and prints the
// ratio at the end: this reporter prints as usual and keeps the mean real time of each run.

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal, so that saved output stays plain text.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                const std::string name = run.run_name.function_name + argumentsOf(run);
                Mean& mean = means_[name];
                mean.total += run.GetAdjustedRealTime();
                mean.count += 1;
                for (const auto& [counter, value] : run.counters) {
                    Mean& counterMean = means_[name + "#" + counter];
                    counterMean.total += value.value;
                    counterMean.count += 1;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Mean time of the benchmark named (with its arguments, "copyPixels/merge:1"), or with
    // "#<counter>" the mean of that counter; 0 when it did not run.
    double mean(const std::string& name) const {
        auto found = means_.find(name);
        return found == means_.end() ? 0 : found->second.total / found->second.count;
    }

    // Prints "<label> ratio: X" for ours / peer when both ran; with four decimals for
    // ratios far below one.
    void printRatio(const std::string& label, const std::string& ours, const std::string& peer) const {
        print(label, ours, peer, 2);
    }
    void printFineRatio(const std::string& label, const std::string& ours, const std::string& peer) const {
        print(label, ours, peer, 4);
    }

private:
    void print(const std::string& label, const std::string& ours, const std::string& peer, int decimals) const {
        const double a = mean(ours), b = mean(peer);
        if (a > 0 && b > 0) std::printf("%s ratio: %.*f\n", label.c_str(), decimals, a / b);
    }

    struct Mean {
        double total = 0;
        int count = 0;
    };

    static std::string argumentsOf(const Run& run) {
        return run.run_name.args.empty() ? std::string() : "/" + run.run_name.args;
    }

    std::map<std::string, Mean> means_;
};

// Runs the benchmarks given on the command line with the reporter; false on bad arguments.
inline bool runBenchmarks(int argc, char** argv, RatioReporter& reporter) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}
