#include "app/TableScreens.h"

#include <utility>

#include "core/LobbyPopupHost.h"
#include "tov/LevelChange.h"
#include "tov/SceneControl.h"
#include "tov/SceneView.h"
#include "tov/TableMessages.h"
#include "ui/HallLayer.h"
#include "ui/MatchError.h"
#include "ui/OpenGiftBox.h"
#include "ui/PromptBox.h"

namespace {

// Over every popup of the lobby, the free-reward panel included.
constexpr int kLevelChangeDepth = 100;

void showLevelChange(HallLayer& lobby)
{
    // One screen at a time: a closed one stays behind hidden, and would hear the next answer.
    for (int tag : {LobbyPopupHost::kLevelPromotion, LobbyPopupHost::kLevelDemotion, LobbyPopupHost::kBankruptcy})
        lobby.removeChildByTag(tag);
    LevelChange* screen = LevelChange::create();
    if (!screen) return;
    LevelChange::m_fromView = 0;
    lobby.addChild(screen, kLevelChangeDepth);
    screen->ShowChangeLevel();
    if (!screen->isVisible()) screen->removeFromParent(true);
}

void askForReliefGold(engine::Node& node, bool byBackKey)
{
    auto* screen = dynamic_cast<LevelChange*>(&node);
    if (!screen) return;
    screen->SendDayGlodGet(nullptr);
    if (byBackKey) LevelChange::m_fromView = LevelChange::kFromBackKey;
}

// The gift box lies on the table's root view, so the table outlives it.
engine::Node* makeGiftBox(bool noResultWaiting, SceneControl& table)
{
    SceneControl* control = &table;
    OpenGiftBox::Table asks;
    asks.showConnectionLost = [control] { control->sendViewMessage(LM_NET_ERROR); };
    asks.showResult = [control] {
        control->setGiftBoxOpened(true);
        control->sendViewMessage(LM_GAME_END);
    };
    asks.playAgain = [control] {
        if (auto* view = dynamic_cast<SceneView*>(control->getSceneView())) view->playAgain();
    };
    return OpenGiftBox::intWith(noResultWaiting, std::move(asks));
}

}  // namespace

void installTableScreens()
{
    HallLayer::TableScreens screens;
    // A table nobody could see would leave the player on an empty screen: until the table has
    // its view half, the lobby's start button stays where it is.
    screens.createTableScene = []() -> engine::Scene* {
        return SceneControl::hasViewMaker() ? SceneControl::create() : nullptr;
    };
    screens.showLevelChange = showLevelChange;
    screens.askForReliefGold = askForReliefGold;
    HallLayer::setTableScreens(std::move(screens));
    SceneControl::setMatchDialogMaker([] { return MatchError::MatchErrorWith(); });

    SceneView::Screens opened;
    opened.openLobby = [](int fromSource) { HallLayer::replaceRunningScene(fromSource); };
    opened.makePrompt = [](const engine::Vec2& position, int kind) -> engine::Node* {
        return PromptBox::PromptBoxWith(position, kind);
    };
    opened.makeGiftBox = makeGiftBox;
    SceneView::setScreens(std::move(opened));
}

void installTableView()
{
    SceneControl::setViewMaker([]() -> ISceneView* { return SceneView::create(); });
}
