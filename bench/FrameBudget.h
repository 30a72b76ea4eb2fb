#pragma once
// The game's frame, 1/30 s, and the figure the frame benchmarks report against it.

#include <benchmark/benchmark.h>

namespace benchframe {

constexpr double kFrameBudget = 1.0 / 30;

// "frame_cost_over_budget": the mean cost of one iteration (a frame) divided by 1/30 s, as an
// inverted rate: elapsed seconds / (frames × budget).
inline void reportCostOverBudget(benchmark::State& state)
{
    state.counters["frame_cost_over_budget"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFrameBudget,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace benchframe
