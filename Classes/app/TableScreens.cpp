#include "app/TableScreens.h"

#include <utility>

#include "tov/SceneControl.h"
#include "tov/SceneView.h"
#include "ui/HallLayer.h"
#include "ui/MatchError.h"
#include "ui/PromptBox.h"

void installTableScreens()
{
    HallLayer::TableScreens screens;
    // A table nobody could see would leave the player on an empty screen: until the table has
    // its view half, the lobby's start button stays where it is.
    screens.createTableScene = []() -> engine::Scene* {
        return SceneControl::hasViewMaker() ? SceneControl::create() : nullptr;
    };
    HallLayer::setTableScreens(screens);
    SceneControl::setMatchDialogMaker([] { return MatchError::MatchErrorWith(); });

    SceneView::Screens opened;
    opened.openLobby = [](int fromSource) { HallLayer::replaceRunningScene(fromSource); };
    opened.makePrompt = [](const engine::Vec2& position, int kind) -> engine::Node* {
        return PromptBox::PromptBoxWith(position, kind);
    };
    SceneView::setScreens(std::move(opened));
}

void installTableView()
{
    SceneControl::setViewMaker([]() -> ISceneView* { return SceneView::create(); });
}
