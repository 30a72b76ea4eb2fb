#pragma once
// Seconds per call of a function: the quickest of a few timed bursts of calls, so that a
// scheduler hiccup does not make one input look slow.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace benchtiming {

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

}  // namespace benchtiming
