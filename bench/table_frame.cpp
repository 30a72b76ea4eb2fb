// What one frame of a full game table costs, stepped and drawn offscreen at 854 × 480, as a
// share of the game's 1/30 s frame: the real table views holding a 21-card hand, seven weaves
// on every seat, full discard rows and the stock, with the top bar and the hints. Once with the
// table at rest, once with the action view animating without a pause (a card played, a card
// drawn and a peng, queued again as they end).
//
// "frame_cost_over_budget" is the mean cost of one frame divided by 1/30 s; the target is 0.15
// or less, the rest of the frame being the game's.

#include <benchmark/benchmark.h>

#include "bench/FrameBudget.h"

#include <algorithm>
#include <memory>

#include "core/EntityMgr.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "engine/SdlRenderer.h"
#include "engine/SpriteFrameCache.h"
#include "tov/CardView.h"
#include "tov/SceneData.h"
#include "tov/SceneView.h"
#include "tov/TableMessages.h"

namespace {

using benchframe::kFrameBudget;
using benchframe::reportCostOverBudget;
constexpr int kWidth = 854;
constexpr int kHeight = 480;

bool loadTableSheets()
{
    static const bool loaded = [] {
        engine::FileUtils& files = engine::FileUtils::instance();
        for (const char* folder : {"numbers", "music", "particle"}) files.addSearchPath(folder);
        bool all = true;
        for (const char* sheet : {"tov_userAndCard.plist", "tov_uiAndTask.plist", "tov_gameRun.plist"})
            all = engine::SpriteFrameCache::instance().addSpriteFramesWithFile(sheet) && all;
        return all;
    }();
    return loaded;
}

uint8_t cardOf(int index) { return indexToCard(static_cast<uint8_t>(index % CARD_INDEX_COUNT)); }

// A hand as late in a game as a table gets: every seat's weaves and discard rows full, a
// 21-card hand and a stock.
void fillFullTable(SceneData& data)
{
    data.clearForNewTable();
    data.wBankerView = VIEW_SEAT_ME;
    data.wCurrentView = data.wCardOwnerView = VIEW_SEAT_RIGHT;
    data.nCellScore = 200;
    data.nLeftCardCount = 19;
    for (int i = 0; i < static_cast<int>(MAX_HAND_CARDS); ++i) data.cbHandCardData[i] = cardOf(i * 3 + 1);
    for (uint16_t seat = 0; seat < VIEW_SEATS; ++seat) {
        data.nCardCount[seat] = static_cast<int>(MAX_HAND_CARDS);
        data.nWeaveCount[seat] = static_cast<int>(TABLE_WEAVES);
        for (int w = 0; w < static_cast<int>(TABLE_WEAVES); ++w) {
            const uint8_t card = cardOf(seat * 7 + w);
            data.WeaveItemArray[seat][w] = w % 3 == 0 ? makeAlikeWeave(WEAVE_PENG, card, 3)
                : w % 3 == 1                          ? makeAlikeWeave(WEAVE_CHOUWEI, card, 3)
                                                      : makeAlikeWeave(WEAVE_WEI, card, 3);
        }
        data.nHuXi[seat] = 12 + seat;
        data.nDiscardCount[seat] = static_cast<int>(DISCARD_ROW_CARDS);
        for (int d = 0; d < static_cast<int>(DISCARD_ROW_CARDS); ++d)
            data.cbDiscardCard[seat][d] = cardOf(seat + d * 7);
    }
}

// The table on the director, shown as the views show a restored hand; null when the pictures
// are missing.
SceneView* startFullTable(benchmark::State& state, SceneData& data)
{
    engine::Director& director = engine::Director::instance();
    director.reset();
    director.setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::ExactFit);
    director.setFrameSize(kWidth, kHeight);
    EntityMgr::instance()->m_bSoundOn = false;
    SceneView* view = loadTableSheets() ? SceneView::create() : nullptr;
    if (!view) {
        state.SkipWithError("the table's pictures are missing (build the zipai_assets target)");
        return nullptr;
    }
    fillFullTable(data);
    view->setData(data);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(view);
    director.runWithScene(scene);
    for (int message : {LM_SCENE_START, LM_LEFT_CARD, LM_SCENE_HAND, LM_SCENE_WEAVES, LM_SCENE_DISCARDS, LM_SCENE_END})
        view->onLogicUpdata(message);
    // Two seconds of play: the bar has come down and every texture is uploaded.
    for (int i = 0; i < 60; ++i) director.step(static_cast<float>(kFrameBudget));
    return view;
}

void BM_FullTableAtRest(benchmark::State& state)
{
    auto renderer = engine::SdlRenderer::createOffscreen(kWidth, kHeight);
    auto data = std::make_unique<SceneData>();
    if (!renderer || !startFullTable(state, *data)) return;
    benchframe::stepAndDrawFrames(state, *renderer);
    engine::Director::instance().reset();
}
BENCHMARK(BM_FullTableAtRest)->Unit(benchmark::kMillisecond);

void BM_FullTableAnimating(benchmark::State& state)
{
    auto renderer = engine::SdlRenderer::createOffscreen(kWidth, kHeight);
    auto data = std::make_unique<SceneData>();
    SceneView* view = renderer ? startFullTable(state, *data) : nullptr;
    if (!view) return;
    engine::Director& director = engine::Director::instance();
    ActionView& actions = *view->actionView();
    data->cbPengCard = data->cbCurrentCard = cardOf(5);
    data->nActionCardCount = 2;
    for (auto _ : state) {
        // Never a frame without an animation: the next items wait as soon as the queue empties.
        if (actions.queuedCount() == 0) {
            data->wCurrentView = VIEW_SEAT_LEFT;
            actions.oprationAction(LM_OUT_CARD, true);
            data->wCurrentView = VIEW_SEAT_RIGHT;
            actions.oprationAction(LM_SEND_CARD, true);
            actions.oprationAction(LM_PENG, true);
        }
        director.step(static_cast<float>(kFrameBudget));
        director.drawScene(*renderer);
    }
    reportCostOverBudget(state);
    director.reset();
}
BENCHMARK(BM_FullTableAnimating)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
