#pragma once
// The table with its real root view: the player seated at table 7, the game's messages reaching
// the table through the room frame, the requests going out to a loopback far end when a test
// connects one, the real prompt boxes and lobby of the launch, and the table's sheets loaded.

#include <algorithm>
#include <memory>
#include <string>

#include "app/TableScreens.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "tests/tov/TableFixture.h"
#include "tests/tov/ViewFixture.h"
#include "tov/CardView.h"
#include "tov/HintCounter.h"
#include "tov/SceneView.h"
#include "ui/HallLayer.h"
#include "ui/PromptBox.h"

namespace tovtest {

class SceneViewTest : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        ASSERT_TRUE(registerTableAssets());
        installTableScreens();
        installTableView();
        EntityMgr::instance()->m_bSoundOn = true;
        engine::AudioEngine::instance().clearRecord();
    }
    void TearDown() override
    {
        TableTest::TearDown();
        SceneView::setScreens({});
        engine::AudioEngine::instance().stopBackgroundMusic(true);
    }

    SceneView& tableView() { return *static_cast<SceneView*>(table().getSceneView()); }
    CardView& cards() { return *tableView().cardView(); }
    ActionView& actions() { return *tableView().actionView(); }

    void stepSeconds(double seconds) { step(static_cast<int>(seconds * 30 + 0.5)); }
    // Steps until `done` holds, at most `seconds` of game time; false when it never did.
    bool stepFor(double seconds, const std::function<bool()>& done)
    {
        for (int frame = 0; frame < static_cast<int>(seconds * 30); ++frame) {
            if (done()) return true;
            step();
        }
        return done();
    }
    // Every queued animation has been shown.
    bool settled() { return actions().isIdle() && actions().queuedCount() == 0 && !actions().runningItem(); }

    // The deal of `hand` with the banker on `bankerSeat`, stepped to its end.
    void dealAndShow(const Cards& hand, uint16_t bankerSeat, uint8_t firstCard)
    {
        deal(hand, bankerSeat, firstCard);
        ASSERT_TRUE(stepFor(5, [&] { return tableView().isDealFinished(); }));
    }
    // The local player is asked to play, and the items of the ask have been shown.
    void myTurn()
    {
        game(protocol::SUB_S_OUT_CARD_NOTIFY, protocol::CMD_S_OutCardNotify{1, chairOf(VIEW_SEAT_ME)}.encode());
        ASSERT_TRUE(stepFor(3, [&] { return settled(); }));
    }

    // The node of the running scene's first layer, when it is of type T.
    template <class T>
    static T* runningScreen()
    {
        engine::Scene* running = engine::Director::instance().getRunningScene();
        if (!running || running->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(running->getChildren()[0]);
    }
    static void pressBack() { engine::Director::instance().getBackKeyDispatcher().backKeyClicked(); }
    static PromptBox* promptOf(engine::Node& parent, int tag)
    {
        return dynamic_cast<PromptBox*>(parent.getChildByTag(tag));
    }
};

}  // namespace tovtest
