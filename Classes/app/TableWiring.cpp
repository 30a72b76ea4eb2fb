/*
 * Connects the table to screens it does not name: installTable gives the scene control and the
 * root view small factories, which are called later, when a screen is actually needed.
 */
#include "app/TableWiring.h"

#include <utility>

#include "tov/SceneControl.h"
#include "tov/SceneView.h"
#include "ui/HallLayer.h"
#include "ui/MatchError.h"
#include "ui/PromptBox.h"

void installTable()
{
    SceneControl::setViewMaker([]() -> ISceneView* { return SceneView::create(); });
    SceneControl::setMatchDialogMaker([] { return MatchError::MatchErrorWith(); });
    SceneView::Screens screens;
    screens.openLobby = [](int fromSource) { HallLayer::replaceRunningScene(fromSource); };
    // The trailing return type turns the prompt box into the plain node pointer the table works
    // with.
    screens.makePrompt = [](const engine::Vec2& position, int kind) -> engine::Node* {
        return PromptBox::PromptBoxWith(position, kind);
    };
    SceneView::setScreens(std::move(screens));
}
