/*
 * Checks the director: mapping between window and design coordinates, the frame clock, and when
 * scenes are entered, left and freed. Time moves only when a test steps a frame, so results follow
 * from counting frames of 1/30 second. Within a frame the start hooks run first, then timers and
 * actions, and a requested scene change comes last. LoggingScene writes its callbacks to a shared
 * log, and comparing the whole log checks their order as well as their presence.
 */
#include "DirectorFixture.h"

#include "engine/ActionInterval.h"

#include <limits>

using namespace engine;
using enginetest::kFrame;
using enginetest::LoggingScene;

namespace {

using Log = std::vector<std::string>;

class DirectorTest : public enginetest::DirectorFixture {
protected:
    // Outlives the scenes, which still log when TearDown resets the director.
    Log log;
};

TEST_F(DirectorTest, ExactFitStretchesTheDesignFrameOverTheWindow)
{
    director().setDesignResolutionSize(854, 480, ResolutionPolicy::ExactFit);
    director().setFrameSize(1708, 960);
    EXPECT_EQ(director().getWinSize(), Size(854, 480));
    EXPECT_EQ(director().getVisibleSize(), Size(854, 480));
    EXPECT_EQ(director().getFrameSize(), Size(1708, 960));
    // Window coordinates start at the top left and grow downwards, while design coordinates start
    // at the bottom left. The top right corner (1708, 0) therefore maps to (854, 480).
    EXPECT_EQ(director().convertToGL(Vec2(1708, 0)), Vec2(854, 480));
    EXPECT_EQ(director().convertToGL(Vec2(0, 960)), Vec2(0, 0));
    EXPECT_EQ(director().convertToGL(Vec2(854, 480)), Vec2(427, 240));

    // The aspect ratio is not kept: each axis has its own scale.
    director().setFrameSize(1000, 600);
    EXPECT_FLOAT_EQ(director().getScaleX(), 1000.0f / 854);
    EXPECT_FLOAT_EQ(director().getScaleY(), 1.25f);
    // x is 250 / (1000 / 854) = 213.5. y is 150 / 1.25 = 120 from the top, which is 480 - 120 =
    // 360 from the bottom.
    const Vec2 design = director().convertToGL(Vec2(250, 150));
    EXPECT_FLOAT_EQ(design.x, 213.5f);
    EXPECT_FLOAT_EQ(design.y, 360);
    // The round trip is compared with a tolerance because the x scale is not exact in floating
    // point.
    const Vec2 back = director().convertToUI(design);
    EXPECT_NEAR(back.x, 250, 1e-3);
    EXPECT_NEAR(back.y, 150, 1e-3);
}

TEST_F(DirectorTest, ThirtyFramesAtTheGamesRateAreOneSecond)
{
    // SetUp has already set the interval to 1/30, so another reset is needed to see the default.
    director().reset();
    EXPECT_DOUBLE_EQ(director().getAnimationInterval(), 1.0 / 60);
    director().setAnimationInterval(1.0 / 30);
    Scene* scene = runScene();
    int ticks = 0;
    scene->schedule([&](float) { ++ticks; }, "second", 1.0f);
    // stepFrame takes no delta and advances by the animation interval. Thirty rounded steps need
    // not add up to exactly 1, yet the one-second timer has to fire within them.
    for (int i = 0; i < 30; ++i) director().stepFrame();
    EXPECT_EQ(director().getTotalFrames(), 30u);
    EXPECT_NEAR(director().getTotalTime(), 1.0, 1e-6);
    EXPECT_EQ(ticks, 1);
}

TEST_F(DirectorTest, AReplacedSceneExitsAndIsFreedAndTheNewOneEntersOnTheNextFrame)
{
    // With no scene running, the first one enters at once and needs no frame.
    director().runWithScene(LoggingScene::create("a", &log));
    EXPECT_EQ(log, (Log{"a.enter", "a.enterFinished"}));
    log.clear();

    LoggingScene* b = LoggingScene::create("b", &log);
    director().replaceScene(b);
    EXPECT_TRUE(log.empty()) << "nothing happens before the next frame";
    EXPECT_NE(director().getRunningScene(), b);
    stepFrames(1);
    // The old scene leaves completely before the new one enters, but is destroyed only after that.
    EXPECT_EQ(log, (Log{"a.exitStarted", "a.exit", "b.enter", "b.enterFinished", "a.destroyed"}));
    EXPECT_EQ(director().getRunningScene(), b);
    EXPECT_EQ(director().getSceneStackSize(), 1u);
}

TEST_F(DirectorTest, ASceneReplacedFromACallbackSwitchesAfterTheSchedulerInTheSameFrame)
{
    LoggingScene* a = LoggingScene::create("a", &log);
    director().runWithScene(a);
    int afterSwitch = 0;
    // At 1/30 second a frame, 0.1 seconds is reached on the third frame. After two steps the first
    // scene is still running, and after the third the switch is already done.
    a->scheduleOnce([&](float) { director().replaceScene(LoggingScene::create("b", &log)); }, "leave", 0.1f);
    stepFrames(2);
    EXPECT_EQ(director().getRunningScene(), a);
    stepFrames(1);
    ASSERT_NE(director().getRunningScene(), a);
    // Scheduled on the new scene without an interval, so it fires on the next frame and shows that
    // the new scene's timers run.
    director().getRunningScene()->schedule([&](float) { ++afterSwitch; }, "count");
    stepFrames(1);
    EXPECT_EQ(afterSwitch, 1);
}

TEST_F(DirectorTest, PauseFreezesTimeStoppedAnimationRunsNoFramesAndEndIsFinal)
{
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(MoveBy::create(1, Vec2(30, 0)));
    director().pause();
    stepFrames(3);
    EXPECT_EQ(node->getPositionX(), 0.0f);
    EXPECT_TRUE(director().isPaused());
    director().resume();
    // The move covers 30 units in one second, so three frames add 3. Nothing is caught up from the
    // paused frames.
    stepFrames(3);
    EXPECT_NEAR(node->getPositionX(), 3, 1e-4);

    director().stopAnimation();
    EXPECT_FALSE(director().step(kFrame));
    // Three paused and three running frames count. The step refused while the animation was
    // stopped does not.
    EXPECT_EQ(director().getTotalFrames(), 6u);
    director().startAnimation();
    EXPECT_TRUE(director().step(kFrame));

    // A broken clock stands still instead of spoiling every action.
    const float before = node->getPositionX();
    director().step(std::numeric_limits<float>::quiet_NaN());
    director().step(-1);
    director().step(std::numeric_limits<float>::infinity());
    EXPECT_EQ(node->getPositionX(), before);
    // A zero interval is refused and the previous one stays.
    director().setAnimationInterval(0);
    EXPECT_FLOAT_EQ(static_cast<float>(director().getAnimationInterval()), kFrame);

    director().end();
    EXPECT_TRUE(director().hasEnded());
    EXPECT_FALSE(director().step(kFrame));
}

TEST_F(DirectorTest, PushKeepsTheSceneBelowAndPopReturnsToIt)
{
    LoggingScene* a = LoggingScene::create("a", &log);
    director().runWithScene(a);
    Node* node = Node::create();
    a->addChild(node);
    node->runAction(MoveBy::create(1, Vec2(30, 0)));
    director().pushScene(LoggingScene::create("b", &log));
    // The switch comes at the end of this frame, so the node's action still runs once and moves it
    // by 1. The five frames that follow belong to the pushed scene.
    stepFrames(1);
    EXPECT_EQ(director().getSceneStackSize(), 2u);
    stepFrames(5);
    const float frozen = node->getPositionX();
    director().popScene();
    // The pushed scene still gets this frame, and the one below returns at its end. The node
    // therefore moves on only with the next step, from 1 to 2.
    stepFrames(1);
    EXPECT_EQ(director().getRunningScene(), a);
    // The covered scene exits but is not destroyed, and it enters again on the pop. Only the
    // popped scene is freed.
    EXPECT_EQ(log,
              (Log{"a.enter", "a.enterFinished", "a.exitStarted", "a.exit", "b.enter", "b.enterFinished",
                   "b.exitStarted", "b.exit", "a.enter", "a.enterFinished", "b.destroyed"}));
    EXPECT_NEAR(frozen, 1, 1e-4) << "the covered scene stood still";
    stepFrames(1);
    EXPECT_NEAR(node->getPositionX(), 2, 1e-4) << "and carries on after the pop";
    // Popping the last scene ends the director immediately, without waiting for a frame.
    director().popScene();
    EXPECT_TRUE(director().hasEnded());
}

TEST_F(DirectorTest, FrameStartHooksRunBeforeTheSchedulerUntilRemoved)
{
    Scene* scene = runScene();
    std::vector<std::string> order;
    const int hook = director().addFrameStartHook([&] { order.push_back("hook"); });
    scene->scheduleUpdate();
    scene->schedule([&](float) { order.push_back("timer"); }, "timer");
    stepFrames(2);
    EXPECT_EQ(order, (std::vector<std::string>{"hook", "timer", "hook", "timer"}));
    // The id returned by addFrameStartHook is what removes the hook. The timer keeps running
    // without it.
    director().removeFrameStartHook(hook);
    order.clear();
    stepFrames(1);
    EXPECT_EQ(order, std::vector<std::string>{"timer"});
}

TEST_F(DirectorTest, ResetExitsTheRunningSceneAndDropsEverything)
{
    director().runWithScene(LoggingScene::create("a", &log));
    // No frame follows, so this scene is still waiting when reset runs. It never enters, and its
    // only log entry is its destruction.
    director().replaceScene(LoggingScene::create("b", &log));
    director().reset();
    EXPECT_EQ(log, (Log{"a.enter", "a.enterFinished", "a.exitStarted", "a.exit", "a.destroyed", "b.destroyed"}));
    EXPECT_EQ(director().getRunningScene(), nullptr);
}

}  // namespace
