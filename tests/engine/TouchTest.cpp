/*
 * Drives the director's touch and back key dispatchers by hand and compares the calls that reach
 * the layers with an expected list. TouchLayer writes its callbacks into one shared log, and the
 * fixture puts such layers into a running scene; an enabled layer is registered as it enters that
 * scene and dropped as it leaves. Targeted handlers are asked by priority and may claim or swallow
 * a touch; standard handlers then get what was not swallowed, as a list of touches.
 */
#include "DirectorFixture.h"

#include "engine/BackKeyDispatcher.h"
#include "engine/TouchDispatcher.h"

#include <functional>

using namespace engine;

namespace {

using Log = std::vector<std::string>;

// A layer that logs every touch event it hears as "<name>.<event>" and claims began touches
// as told.
class TouchLayer : public Layer {
public:
    // The layer keeps a pointer to the log, not a copy, so the log has to outlive the layer's last
    // event.
    static TouchLayer* create(std::string name, Log* log, bool claims = true)
    {
        return finishCreate(new TouchLayer(std::move(name), log, claims));
    }
    bool onTouchBegan(Touch* touch) override
    {
        lastLocation = touch->getLocation();
        m_log->push_back(m_name + ".began");
        // The hook runs in the middle of a dispatch, so handlers it adds or removes change while
        // the touch is still being passed round.
        if (onBegan) onBegan();
        // true claims the touch, and its later events come here too; after false the layer hears
        // no more of it.
        return m_claims;
    }
    void onTouchMoved(Touch*) override { m_log->push_back(m_name + ".moved"); }
    void onTouchEnded(Touch*) override { m_log->push_back(m_name + ".ended"); }
    void onTouchCancelled(Touch*) override { m_log->push_back(m_name + ".cancelled"); }
    // For list touches just the begin and the end are logged, so the moves a standard layer gets
    // leave no trace.
    void onTouchesBegan(const std::vector<Touch*>&) override { m_log->push_back(m_name + ".touchesBegan"); }
    void onTouchesEnded(const std::vector<Touch*>&) override { m_log->push_back(m_name + ".touchesEnded"); }
    void keyBackClicked() override
    {
        m_log->push_back(m_name + ".back");
        if (onBack) onBack();
    }

    std::function<void()> onBegan;
    std::function<void()> onBack;
    Vec2 lastLocation;

private:
    TouchLayer(std::string name, Log* log, bool claims) : m_name(std::move(name)), m_log(log), m_claims(claims) {}
    std::string m_name;
    Log* m_log;
    bool m_claims;
};

class TouchTest : public enginetest::DirectorFixture {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        scene = runScene();
    }

    // A layer in the running scene taking targeted touches.
    TouchLayer* targeted(const std::string& name, int priority, bool swallows, bool claims = true)
    {
        TouchLayer* layer = TouchLayer::create(name, &log, claims);
        // Set before addChild(), which registers the layer with these values as it enters the
        // running scene. The order of calls to this helper is thus the order of registration,
        // which decides between equal priorities.
        layer->setTouchMode(TouchMode::OneByOne);
        layer->setTouchPriority(priority);
        layer->setSwallowsTouches(swallows);
        layer->setTouchEnabled(true);
        scene->addChild(layer);
        return layer;
    }
    TouchLayer* standard(const std::string& name)
    {
        // No mode is set, since a layer by default hears touches as a list.
        TouchLayer* layer = TouchLayer::create(name, &log);
        layer->setTouchEnabled(true);
        scene->addChild(layer);
        return layer;
    }
    void tap(float x = 10, float y = 10)
    {
        // Both events use the default touch id, so a tap is a complete touch and leaves none open
        // for the next one.
        director().getTouchDispatcher().touchBegan(x, y);
        director().getTouchDispatcher().touchEnded(x, y);
    }

    Scene* scene = nullptr;
    Log log;
};

TEST_F(TouchTest, LowerPrioritiesAreAskedFirstAndASwallowingClaimStopsTheTouch)
{
    targeted("table", -1, false);
    targeted("popup", -200, true);
    // Asked first at -1000 but declines, so its swallowing counts for nothing and the touch goes
    // on to popup. That one claims and swallows, which leaves table and std without even a began.
    targeted("waiting", -1000, true, false);
    standard("std");
    tap();
    EXPECT_EQ(log, (Log{"waiting.began", "popup.began", "popup.ended"}));
}

TEST_F(TouchTest, AClaimThatDoesNotSwallowPassesTheTouchOnAndGetsItsMovesAndEnd)
{
    targeted("cards", -1, false);
    // Asked before cards but declines, so chat.began is its last entry. cards claims without
    // swallowing, and the touch still reaches std.
    targeted("chat", -200, false, false);
    standard("std");
    auto& touches = director().getTouchDispatcher();
    touches.touchBegan(5, 5);
    touches.touchMoved(6, 6);
    touches.touchEnded(7, 7);
    EXPECT_EQ(log,
              (Log{"chat.began", "cards.began", "std.touchesBegan", "cards.moved", "cards.ended", "std.touchesEnded"}));
}

TEST_F(TouchTest, OfEqualPrioritiesTheLastRegisteredIsAskedFirst)
{
    // A dialog registers on enter before its children; its menu, registered after it at the
    // same priority, gets the touch before the dialog's blocking handler.
    TouchLayer* dialog = TouchLayer::create("dialog", &log);
    // Swallowing is not set on either layer, yet the touch stops at the first one that claims it:
    // a targeted layer swallows unless told otherwise.
    dialog->setTouchMode(TouchMode::OneByOne);
    dialog->setTouchPriority(-128);
    dialog->setTouchEnabled(true);
    TouchLayer* menu = TouchLayer::create("menu", &log);
    menu->setTouchMode(TouchMode::OneByOne);
    menu->setTouchPriority(-128);
    menu->setTouchEnabled(true);
    dialog->addChild(menu);
    scene->addChild(dialog);
    tap();
    EXPECT_EQ(log, (Log{"menu.began", "menu.ended"}));

    // Registering again moves a handler in front of its equals.
    log.clear();
    director().getTouchDispatcher().removeHandler(dialog);
    director().getTouchDispatcher().addTargetedHandler(dialog, -128, true);
    tap();
    EXPECT_EQ(log, (Log{"dialog.began", "dialog.ended"}));
}

TEST_F(TouchTest, HandlersRemovedDuringADispatchHearNoMoreAndAddedOnesWaitForTheNextTouch)
{
    // None of the three claims, so nothing can stop the touch on its way and second's silence
    // comes from its removal alone. late has no touches enabled: entering the scene does not
    // register it, the hook's addTargetedHandler() does.
    TouchLayer* first = targeted("first", -10, false, false);
    TouchLayer* second = targeted("second", 0, false, false);
    TouchLayer* late = TouchLayer::create("late", &log, false);
    first->onBegan = [&] {
        second->removeFromParent();
        director().getTouchDispatcher().addTargetedHandler(late, -20, false);
        first->onBegan = nullptr;
    };
    scene->addChild(late);
    tap();
    EXPECT_EQ(log, Log{"first.began"});
    log.clear();
    tap();
    // The handler added during the first tap now leads, by its -20 against -10.
    EXPECT_EQ(log, (Log{"late.began", "first.began"}));
}

TEST_F(TouchTest, ALayerStopsHearingWhenItLeavesTheSceneOrIsDestroyed)
{
    TouchLayer* layer = targeted("layer", 0, true);
    // The scene's reference goes with removeFromParent(); this one keeps the layer alive until it
    // is added again.
    layer->retain();
    layer->removeFromParent();
    tap();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(director().getTouchDispatcher().isRegistered(layer));
    // Entering again registers the layer without another setTouchEnabled().
    scene->addChild(layer);
    tap();
    EXPECT_EQ(log, (Log{"layer.began", "layer.ended"}));
    layer->removeFromParent();
    layer->release();

    // A handler that registered itself outside any layer is dropped when it dies.
    log.clear();
    TouchLayer* loose = TouchLayer::create("loose", &log);
    loose->retain();
    director().getTouchDispatcher().addStandardHandler(loose, 0);
    tap();
    EXPECT_TRUE(log.empty()) << "a node outside the running scene hears nothing";
    loose->release();
    stepFrames(1);
    EXPECT_FALSE(director().getTouchDispatcher().isRegistered(loose));
}

TEST_F(TouchTest, WindowPointsReachHandlersAsDesignPointsThroughExactFit)
{
    director().setFrameSize(1708, 960);
    TouchLayer* layer = targeted("layer", 0, true);
    // The window is twice the design size and counts y downwards, while design points count it
    // upwards: (1708, 0) becomes 1708 / 2 = 854 and (960 - 0) / 2 = 480.
    director().getTouchDispatcher().touchBegan(1708, 0);
    EXPECT_EQ(layer->lastLocation, Vec2(854, 480));
    director().getTouchDispatcher().touchEnded(1708, 0);
    // Here 427 / 2 = 213.5 and (960 - 720) / 2 = 120.
    director().getTouchDispatcher().touchBegan(427, 720);
    EXPECT_EQ(layer->lastLocation, Vec2(213.5f, 120));
}

TEST_F(TouchTest, StrayEventsAreIgnoredAndARepeatedBeginCancelsTheLostTouch)
{
    targeted("layer", 0, true);
    auto& touches = director().getTouchDispatcher();
    // The third argument is the touch's id. No touch 7 has begun, so its move and end have nobody
    // to go to.
    touches.touchMoved(1, 1, 7);
    touches.touchEnded(1, 1, 7);
    EXPECT_TRUE(log.empty());
    touches.touchBegan(1, 1, 3);
    // Touch 3 is still open, so its claimer hears a cancel before the new touch begins under the
    // same id.
    touches.touchBegan(2, 2, 3);
    touches.touchEnded(2, 2, 3);
    EXPECT_EQ(log, (Log{"layer.began", "layer.cancelled", "layer.began", "layer.ended"}));
}

TEST_F(TouchTest, TouchesAreNotDeliveredDuringATransition)
{
    targeted("old", 0, true);
    Scene* next = Scene::create();
    TouchLayer* layer = TouchLayer::create("new", &log);
    layer->setTouchMode(TouchMode::OneByOne);
    layer->setTouchEnabled(true);
    next->addChild(layer);
    director().replaceScene(next, TransitionKind::MoveInLeft, 0.2f);
    // The first frame puts the transition in place and switches touches off; the six frames
    // stepped later, at 1/30 s, make up its 0.2 s.
    stepFrames(1);
    tap();
    EXPECT_TRUE(log.empty());
    stepFrames(6);
    tap();
    EXPECT_EQ(log, (Log{"new.began", "new.ended"}));
}

TEST_F(TouchTest, TheBackKeyReachesEveryEnabledLayerInTheOrderTheyWereEnabled)
{
    TouchLayer* lobby = TouchLayer::create("lobby", &log);
    lobby->setBackKeyEnabled(true);
    scene->addChild(lobby);
    TouchLayer* popup = TouchLayer::create("popup", &log);
    popup->setBackKeyEnabled(true);
    lobby->addChild(popup);
    TouchLayer* silent = TouchLayer::create("silent", &log);
    scene->addChild(silent);
    auto& backKey = director().getBackKeyDispatcher();
    // The result tells whether a layer was there to take the key. Hearing it does not keep it from
    // the next layer, unlike a swallowed touch.
    EXPECT_TRUE(backKey.backKeyClicked());
    EXPECT_EQ(log, (Log{"lobby.back", "popup.back"}));

    // The lobby's back key closes the popup and opens another: the closed one hears nothing
    // more, the new one waits for the next press.
    log.clear();
    TouchLayer* next = TouchLayer::create("next", &log);
    next->setBackKeyEnabled(true);
    // Changes the set of listening layers while the key is being passed round, with popup still
    // due to hear this press.
    lobby->onBack = [&] {
        popup->removeFromParent();
        lobby->addChild(next);
        lobby->onBack = nullptr;
    };
    backKey.backKeyClicked();
    EXPECT_EQ(log, Log{"lobby.back"});
    log.clear();
    backKey.backKeyClicked();
    EXPECT_EQ(log, (Log{"lobby.back", "next.back"}));

    lobby->setBackKeyEnabled(false);
    next->setBackKeyEnabled(false);
    EXPECT_FALSE(backKey.backKeyClicked());
}

}  // namespace
