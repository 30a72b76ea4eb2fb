#include "app/TableScreens.h"

#include "tov/SceneControl.h"
#include "ui/HallLayer.h"
#include "ui/MatchError.h"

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
}
