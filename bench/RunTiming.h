#pragma once
// Timing shared by the benchmarks that print a summary after their runs: seconds per call of a
// function as the quickest of a few timed bursts, and every run's seconds per iteration.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace benchtiming {

// The quickest of a few timed bursts of calls, so that a scheduler hiccup does not make one
// input look slow.
template <class Call>
double quickestSecondsPerCall(Call call, int callsPerBurst, int bursts = 5)
{
    double best = 1e9;
    for (int burst = 0; burst < bursts; ++burst) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < callsPerBurst; ++i) benchmark::DoNotOptimize(call());
        const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
        best = std::min(best, taken.count() / callsPerBurst);
    }
    return best;
}

// Keeps every run's real time per iteration, in seconds, by benchmark name, for the summary.
class SecondsReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            seconds[run.benchmark_name()] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

}  // namespace benchtiming
