/*
 * Checks the numbering of transition kinds and what happens to two scenes while one replaces the
 * other. Scenes write their lifecycle calls into a shared log, and the tests step the director
 * frame by frame and compare that log. While a transition runs, the director's running scene is a
 * TransitionScene holding the new scene; afterwards the new scene itself is running. A frame lasts
 * 1/30 s, and the first frame after a replacement only starts the transition, so a duration takes
 * one frame more than its length suggests.
 */
#include "DirectorFixture.h"

#include "engine/Transition.h"

#include <set>
#include <string>

using namespace engine;
using enginetest::LoggingScene;

namespace {

using Log = std::vector<std::string>;

class TransitionTest : public enginetest::DirectorFixture {
protected:
    Log log;
};

TEST(TransitionKinds, TheFortyOneKindsAreNumberedAndNamed)
{
    std::set<std::string> names;
    for (int index = 0; index < 41; ++index) {
        TransitionKind kind{};
        ASSERT_TRUE(transitionKindFromIndex(index, kind));
        EXPECT_EQ(static_cast<int>(kind), index);
        names.insert(transitionKindName(kind));
    }
    // A set drops duplicates, so 41 entries prove that no two kinds share a name.
    EXPECT_EQ(names.size(), 41u);
    TransitionKind kind{};
    EXPECT_TRUE(transitionKindFromIndex(0, kind));
    EXPECT_EQ(kind, TransitionKind::JumpZoom);
    EXPECT_TRUE(transitionKindFromIndex(17, kind));
    EXPECT_EQ(kind, TransitionKind::FadeBlack);
    EXPECT_TRUE(transitionKindFromIndex(40, kind));
    EXPECT_EQ(kind, TransitionKind::SlideInBottom);
    EXPECT_STREQ(transitionKindName(kind), "slide in from the bottom");
    EXPECT_FALSE(transitionKindFromIndex(-1, kind));
    EXPECT_FALSE(transitionKindFromIndex(41, kind));
}

TEST_F(TransitionTest, BothScenesHearTheStartAndTheEndAndTheNewSceneIsInPlaceAfterTheDuration)
{
    director().runWithScene(LoggingScene::create("old", &log));
    LoggingScene* next = LoggingScene::create("new", &log);
    // Drops the entries from starting the old scene, leaving only those of the replacement.
    log.clear();
    director().replaceScene(next, TransitionKind::CrossFade, 0.5f);
    stepFrames(1);
    EXPECT_EQ(log, (Log{"old.exitStarted", "new.enter"}));
    auto* transition = dynamic_cast<TransitionScene*>(director().getRunningScene());
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->getKind(), TransitionKind::CrossFade);
    EXPECT_EQ(transition->getInScene(), next);
    EXPECT_TRUE(next->isRunning());
    EXPECT_FALSE(director().getTouchDispatcher().isEnabled());

    log.clear();
    // 0.5 s is 15 frames, so progress is 7/15 here and 14/15 after the next seven; the fifteenth
    // ends the transition.
    stepFrames(7);
    EXPECT_NEAR(transition->getProgress(), 7.0 / 15, 1e-6);
    stepFrames(7);
    EXPECT_TRUE(log.empty());
    EXPECT_LT(transition->getProgress(), 1.0);
    stepFrames(1);
    EXPECT_EQ(log, (Log{"old.exit", "new.enterFinished", "old.destroyed"}));
    EXPECT_EQ(director().getRunningScene(), next);
    EXPECT_TRUE(director().getTouchDispatcher().isEnabled());
    EXPECT_EQ(director().getSceneStackSize(), 1u);
}

TEST_F(TransitionTest, FadeThroughBlackShowsTheOldSceneFirstAndTheNewOneSecond)
{
    director().runWithScene(Scene::create());
    director().replaceScene(Scene::create(), TransitionKind::FadeBlack, 0.8f);
    stepFrames(1);
    auto* transition = static_cast<TransitionScene*>(director().getRunningScene());
    // Progress is 0.25, halfway through the first half, so the old scene shows and the half
    // progress is 0.5. At 0.6 s it is 0.75, halfway through the second half.
    stepFrames(6);  // 0.2 s of 0.8
    EXPECT_FALSE(transition->isInSceneOnTop());
    EXPECT_NEAR(transition->getHalfProgress(), 0.5, 1e-5);
    stepFrames(12);  // 0.6 s
    EXPECT_TRUE(transition->isInSceneOnTop());
    EXPECT_NEAR(transition->getHalfProgress(), 0.5, 1e-5);
}

TEST_F(TransitionTest, AnotherSceneReplacingAnUnfinishedTransitionEndsBothOfItsScenes)
{
    director().runWithScene(LoggingScene::create("a", &log));
    director().replaceScene(LoggingScene::create("b", &log), TransitionKind::SlideInLeft, 1.0f);
    stepFrames(5);
    log.clear();
    director().replaceScene(LoggingScene::create("c", &log));
    stepFrames(1);
    // Scene a was already told that its exit started, so it only gets the exit itself. Scene b
    // never finished entering, yet it gets both exit calls. The two are destroyed only after c is
    // in place.
    EXPECT_EQ(log, (Log{"a.exit", "b.exitStarted", "b.exit", "c.enter", "c.enterFinished", "a.destroyed",
                        "b.destroyed"}));
    EXPECT_TRUE(director().getTouchDispatcher().isEnabled());
}

TEST_F(TransitionTest, EveryKindRunsToItsEndAtTheTablesDuration)
{
    for (int index = 0; index < 41; ++index) {
        TransitionKind kind{};
        ASSERT_TRUE(transitionKindFromIndex(index, kind));
        SCOPED_TRACE(transitionKindName(kind));
        Scene* next = Scene::create();
        director().replaceScene(next, kind, 0.8f);
        // One frame to start and 24 frames for 0.8 s.
        stepFrames(1 + 24);
        EXPECT_EQ(director().getRunningScene(), next);
    }
}

}  // namespace
