#pragma once
// The game's frame, 1/30 s, the figure the frame benchmarks report against it, and their loop.

#include <benchmark/benchmark.h>

#include "engine/Director.h"
#include "engine/Renderer.h"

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

// The benchmark's frames, each the director stepped by one game frame and the running scene
// drawn, and then their figure.
inline void stepAndDrawFrames(benchmark::State& state, engine::Renderer& renderer)
{
    engine::Director& director = engine::Director::instance();
    for (auto _ : state) {
        director.step(static_cast<float>(kFrameBudget));
        director.drawScene(renderer);
    }
    reportCostOverBudget(state);
}

}  // namespace benchframe
