#include "app/TableScreens.h"

#include "core/LobbyPopupHost.h"
#include "tov/LevelChange.h"
#include "tov/SceneControl.h"
#include "ui/HallLayer.h"
#include "ui/MatchError.h"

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

}  // namespace

void installTableScreens()
{
    HallLayer::TableScreens screens;
    screens.showLevelChange = showLevelChange;
    screens.askForReliefGold = askForReliefGold;
    // A table nobody could see would leave the player on an empty screen: until the table has
    // its view half, the lobby's start button stays where it is.
    screens.createTableScene = []() -> engine::Scene* {
        return SceneControl::hasViewMaker() ? SceneControl::create() : nullptr;
    };
    HallLayer::setTableScreens(screens);
    SceneControl::setMatchDialogMaker([] { return MatchError::MatchErrorWith(); });
}
