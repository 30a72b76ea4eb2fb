// What one frame of a crowded table costs the desktop program, offscreen at 854 × 480, as a
// share of the game's 1/30 s frame: the busy scene (200 card sprites, 20 labels, one particle
// system, a table background) drawn, and stepped then drawn.
//
// "frame_cost_over_budget" is the mean cost of one frame divided by 1/30 s (0.15 or less is the
// target: the rest of the frame is the game's). The memory held while showing this scene is
// printed by the program itself: `zipai --offscreen --bench-scene` ends with its peak resident
// memory as a ratio to the decoded texture bytes it draws.

#include <benchmark/benchmark.h>

#include "bench/FrameBudget.h"

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/SdlRenderer.h"
#include "host/desktop/BusyScene.h"
#include "host/desktop/TextureCensus.h"

namespace {

using benchframe::kFrameBudget;
using benchframe::reportCostOverBudget;
constexpr int kWidth = 854;
constexpr int kHeight = 480;

bool startBusyScene(benchmark::State& state)
{
    engine::Director& director = engine::Director::instance();
    director.reset();
    director.setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::ExactFit);
    director.setFrameSize(kWidth, kHeight);
    engine::Scene* scene = desktop::BusyScene::create();
    if (!scene) {
        state.SkipWithError("the busy scene's pictures are missing (build the zipai_assets target)");
        return false;
    }
    director.runWithScene(scene);
    // A second of play: the particles are flowing and every texture is uploaded.
    for (int i = 0; i < 30; ++i) director.step(static_cast<float>(kFrameBudget));
    return true;
}

void BM_DrawBusyScene(benchmark::State& state)
{
    auto renderer = engine::SdlRenderer::createOffscreen(kWidth, kHeight);
    if (!renderer || !startBusyScene(state)) return;
    desktop::TextureCensus census(*renderer);
    engine::Director::instance().drawScene(census);
    for (auto _ : state) engine::Director::instance().drawScene(*renderer);
    reportCostOverBudget(state);
    state.counters["textures_mib"] = static_cast<double>(census.decodedBytes()) / (1024.0 * 1024.0);
    engine::Director::instance().reset();
}
BENCHMARK(BM_DrawBusyScene)->Unit(benchmark::kMillisecond);

void BM_StepAndDrawBusyScene(benchmark::State& state)
{
    auto renderer = engine::SdlRenderer::createOffscreen(kWidth, kHeight);
    if (!renderer || !startBusyScene(state)) return;
    benchframe::stepAndDrawFrames(state, *renderer);
    engine::Director::instance().reset();
}
BENCHMARK(BM_StepAndDrawBusyScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
