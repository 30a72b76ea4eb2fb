// The cost of one frame of the engine against the game's budget of 1/30 s: stepping a busy
// table-sized scene (actions and timers), drawing it offscreen, and drawing a transition.
// "budget_ratio" is how many such frames fit in one frame's budget (above 1 is in time).

#include "engine/ActionComposite.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/SdlRenderer.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/Transition.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

constexpr double kFrameBudget = 1.0 / 30;

void reportBudget(benchmark::State& state)
{
    // With kIsRate the library divides this value by the run's measured time, so the result is
    // budget time over time spent. For example, 600 frames in 2 s give 600 / 30 / 2 = 10, ten
    // frames per budget.
    state.counters["budget_ratio"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFrameBudget, benchmark::Counter::kIsRate);
}

Texture* cardTexture()
{
    auto* texture = new Texture();
    texture->initWithRGBA(64, 96, std::vector<unsigned char>(64 * 96 * 4, 200));
    texture->autorelease();
    return texture;
}

// A table's worth of cards: every one moving back and forth, some of them pulsing.
Scene* busyScene(int cards)
{
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(20, 90, 40, 255)));
    Texture* texture = cardTexture();
    for (int i = 0; i < cards; ++i) {
        Sprite* card = Sprite::createWithTexture(texture);
        // The remainders scatter the cards repeatably, with x in 20..819 and y in 40..439, so each
        // starts inside the 854 by 480 target. Card 22 lands at x = 20 + 814 % 800 = 34 and y = 40
        // + 1166 % 400 = 406.
        card->setPosition(static_cast<float>(20 + (i * 37) % 800), static_cast<float>(40 + (i * 53) % 400));
        card->setScale(0.8f);
        // The move and its reverse make a one-second loop that ends where it began, so cards don't
        // drift away however many steps a run takes.
        auto* there = MoveBy::create(0.5f, Vec2(30, 10));
        card->runAction(RepeatForever::create(Sequence::create(there, there->reverse())));
        if (i % 4 == 0)
            card->runAction(
                RepeatForever::create(Sequence::create(FadeTo::create(0.4f, 60), FadeTo::create(0.4f, 255))));
        // Of 100 cards, ten get this timer and 25 get the fade above.
        if (i % 10 == 0) card->schedule([card](float) { card->setRotation(card->getRotation() + 1); }, "tick", 0.1f);
        scene->addChild(card, i % 5);
    }
    return scene;
}

void BM_StepBusyScene(benchmark::State& state)
{
    Director& director = Director::instance();
    // The Director is one shared instance, so each benchmark resets it before and after its run to
    // keep scenes from carrying over.
    director.reset();
    director.runWithScene(busyScene(static_cast<int>(state.range(0))));
    for (auto _ : state) director.step(static_cast<float>(kFrameBudget));
    reportBudget(state);
    director.reset();
}
BENCHMARK(BM_StepBusyScene)->Arg(100)->Arg(400);

void BM_DrawBusySceneOffscreen(benchmark::State& state)
{
    Director& director = Director::instance();
    director.reset();
    auto renderer = SdlRenderer::createOffscreen(854, 480);
    director.runWithScene(busyScene(static_cast<int>(state.range(0))));
    director.step(static_cast<float>(kFrameBudget));
    // Nothing steps inside the loop, so every iteration draws the same moment and the stepping
    // cost stays out.
    for (auto _ : state) director.drawScene(*renderer);
    reportBudget(state);
    director.reset();
}
BENCHMARK(BM_DrawBusySceneOffscreen)->Arg(100)->Arg(400);

void BM_DrawTransitionOffscreen(benchmark::State& state)
{
    Director& director = Director::instance();
    director.reset();
    auto renderer = SdlRenderer::createOffscreen(854, 480);
    director.runWithScene(busyScene(60));
    // The loop below never steps, so the transition stays at the point reached beforehand: 400
    // steps of 1 s out of 1000 s.
    director.replaceScene(busyScene(60), static_cast<TransitionKind>(state.range(0)), 1000.0f);
    director.step(static_cast<float>(kFrameBudget));
    for (int i = 0; i < 400; ++i) director.step(1.0f);  // 40% of the way
    for (auto _ : state) director.drawScene(*renderer);
    reportBudget(state);
    director.reset();
}
BENCHMARK(BM_DrawTransitionOffscreen)
    ->Arg(static_cast<int>(TransitionKind::CrossFade))
    ->Arg(static_cast<int>(TransitionKind::TurnOffTiles))
    ->Arg(static_cast<int>(TransitionKind::ZoomFlipAngularLeftOver));

}  // namespace

BENCHMARK_MAIN();
