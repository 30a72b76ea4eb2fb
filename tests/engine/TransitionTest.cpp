/*
 * Checks scene transitions from two sides: how the director runs one over time, and what it looks
 * like at a given progress. The first half steps the director in frames of 1/30 s and compares the
 * enter and exit calls the scenes log; replaceScene() takes hold on the next frame, so the tests
 * step once before they look. The second half needs no director: describeTransition() turns a
 * kind, a progress from 0 to 1 and a size into layers of polygons and an overlay colour, and two
 * helpers work out which scene is on top at a point.
 */
#include "DirectorFixture.h"

#include "engine/Transition.h"
#include "engine/TransitionLook.h"

#include <map>
#include <set>
#include <string>

using namespace engine;
using enginetest::LoggingScene;

namespace {

using Log = std::vector<std::string>;

class TransitionTest : public enginetest::DirectorFixture {
protected:
    // Filled by the LoggingScenes that are given its address; tests clear it to cut off events
    // that came before the part they check.
    Log log;
};

TEST(TransitionKinds, TheFortyOneKindsAreNumberedAndNamed)
{
    // A set keeps equal names once, so a size of 41 shows that no two kinds share one.
    std::set<std::string> names;
    for (int index = 0; index < 41; ++index) {
        TransitionKind kind{};
        ASSERT_TRUE(transitionKindFromIndex(index, kind));
        EXPECT_EQ(static_cast<int>(kind), index);
        names.insert(transitionKindName(kind));
    }
    EXPECT_EQ(names.size(), 41u);
    // Pins three kinds to their numbers. Reordering the enum would get past the loop above, which
    // compares a kind only with its own index.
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
    // Drops what the first scene logged on starting, so that the log begins with the change.
    log.clear();
    director().replaceScene(next, TransitionKind::CrossFade, 0.5f);
    stepFrames(1);
    EXPECT_EQ(log, (Log{"old.exitStarted", "new.enter"}));
    // Until the end the director runs a TransitionScene that stands in for both scenes.
    auto* transition = dynamic_cast<TransitionScene*>(director().getRunningScene());
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->getKind(), TransitionKind::CrossFade);
    EXPECT_EQ(transition->getInScene(), next);
    EXPECT_TRUE(next->isRunning());
    EXPECT_FALSE(director().getTouchDispatcher().isEnabled());

    // A node joining the incoming scene meanwhile hears of the end with the rest of it.
    next->addChild(LoggingScene::create("late", &log));
    // The scene is already running, so the newcomer enters at once; its enterFinished waits for
    // the transition's end.
    EXPECT_EQ(log.back(), "late.enter");
    log.clear();
    stepFrames(7);
    // 0.5 s is 15 frames, and the frame that started the transition does not count. After 7 more
    // the progress is 7/15, after 14 it is still below 1, and the 15th ends it.
    EXPECT_NEAR(transition->getProgress(), 7.0 / 15, 1e-6);
    stepFrames(7);
    EXPECT_TRUE(log.empty());
    EXPECT_LT(transition->getProgress(), 1.0);
    stepFrames(1);
    // The child hears enterFinished before its parent, and the old scene is destroyed last.
    EXPECT_EQ(log, (Log{"old.exit", "late.enterFinished", "new.enterFinished", "old.destroyed"}));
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
    stepFrames(6);  // 0.2 s of 0.8
    EXPECT_FALSE(transition->isInSceneOnTop());
    // Each half of the fade lasts 0.4 s and counts its own progress: 0.2 / 0.4 = 0.5 in the first,
    // and later (0.6 - 0.4) / 0.4 = 0.5 in the second.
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
    // a heard exitStarted when the transition began, before the log was cleared, so exit remains.
    // b never finished entering but still gets both exit calls. c comes without a transition and
    // finishes entering at once; a and b are destroyed after that.
    EXPECT_EQ(log,
              (Log{"a.exit", "b.exitStarted", "b.exit", "c.enter", "c.enterFinished", "a.destroyed", "b.destroyed"}));
    EXPECT_TRUE(director().getTouchDispatcher().isEnabled());
}

TEST_F(TransitionTest, ASceneChangeAskedForOnTheLastFrameWinsOverTheIncomingScene)
{
    director().runWithScene(LoggingScene::create("a", &log));
    director().replaceScene(LoggingScene::create("b", &log), TransitionKind::FadeBlack, 0.1f);
    stepFrames(1);
    // Per-frame updates run before the transition's timer: on its last frame this one asks
    // for another scene first.
    const int asker = 0;
    int frames = 0;
    // The address of `asker` is the key under which the update is registered, and the lambda
    // refers to locals, so it has to be unscheduled before the test returns.
    director().getScheduler().scheduleUpdate(&asker, 0, false, [&](float) {
        // 0.1 s is three frames, so the third call falls on the frame on which the transition
        // would end.
        if (++frames == 3) director().replaceScene(LoggingScene::create("c", &log));
    });
    log.clear();
    stepFrames(3);
    // There is no b.enterFinished: the change to c is carried out before the transition can hand
    // over to b.
    EXPECT_EQ(log,
              (Log{"a.exit", "b.exitStarted", "b.exit", "c.enter", "c.enterFinished", "a.destroyed", "b.destroyed"}));
    EXPECT_FALSE(director().getRunningScene()->isTransition());
    director().getScheduler().unscheduleUpdate(&asker);
}

TEST_F(TransitionTest, TearingDownDuringATransitionExitsBothScenes)
{
    director().runWithScene(LoggingScene::create("a", &log));
    director().replaceScene(LoggingScene::create("b", &log), TransitionKind::PageTurnForward, 1.0f);
    stepFrames(3);
    log.clear();
    // Two of the transition's 30 frames have passed, so both scenes are still held by it when the
    // director is torn down.
    director().reset();
    EXPECT_EQ(log, (Log{"a.exit", "b.exitStarted", "b.exit", "a.destroyed", "b.destroyed"}));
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
        // One frame to start and 0.8 x 30 = 24 to run. The scene that has come in is then the
        // outgoing one of the next round.
        stepFrames(1 + 24);
        EXPECT_EQ(director().getRunningScene(), next);
    }
}

}  // namespace

namespace {

const Size kDesign(854, 480);

// Counts the polygon's edges that cross a ray going right from the point; an odd number means
// inside. In a square from 0 to 2, the point (1, 1) has just the right edge ahead of it, so it is
// in. j trails i and starts at the last corner, which closes the outline. An empty polygon never
// enters the loop and contains nothing.
bool inside(const std::vector<Vec2>& polygon, const Vec2& point)
{
    bool in = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Vec2& a = polygon[i];
        const Vec2& b = polygon[j];
        // The first condition holds only when the edge's ends lie on different sides of the ray,
        // so b.y - a.y is never zero in the division, and a corner exactly on the ray is not
        // counted twice.
        if ((a.y > point.y) != (b.y > point.y) && point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x) {
            in = !in;
        }
    }
    return in;
}

// Which scene shows at `point`: +1 incoming, -1 outgoing, 0 none.
int topSceneAt(const TransitionLook& look, const Vec2& point)
{
    // Later layers are drawn over earlier ones, so the search runs from the back. The order of
    // pieces within a layer does not matter, as they show the same scene.
    for (auto layer = look.layers.rbegin(); layer != look.layers.rend(); ++layer) {
        for (const CanvasPiece& piece : layer->pieces) {
            // Anything above zero opacity counts as covering the point, even if the scene below
            // would shine through. The overlay is not looked at.
            if (piece.opacity > 0 && inside(piece.destination, point)) return layer->incoming ? 1 : -1;
        }
    }
    return 0;
}

TEST(TransitionLooks, EveryKindStartsOnTheOldSceneAndEndsOnTheNewOne)
{
    for (int index = 0; index < 41; ++index) {
        TransitionKind kind{};
        ASSERT_TRUE(transitionKindFromIndex(index, kind));
        SCOPED_TRACE(transitionKindName(kind));
        const TransitionLook start = describeTransition(kind, 0, kDesign);
        const TransitionLook end = describeTransition(kind, 1, kDesign);
        // topSceneAt() ignores the overlay, so its alpha is checked here: a visible one would tint
        // the scene at either end.
        EXPECT_EQ(start.overlay.a, 0);
        EXPECT_EQ(end.overlay.a, 0);
        for (int i = 0; i < 9; ++i) {
            for (int j = 0; j < 5; ++j) {
                // Centres of a 9 x 5 grid, from about (47, 48) to (807, 432), so no sample lies on
                // the frame's border, where inside() treats opposite sides differently.
                const Vec2 point((i + 0.5f) * kDesign.width / 9, (j + 0.5f) * kDesign.height / 5);
                EXPECT_EQ(topSceneAt(start, point), -1) << point.x << "," << point.y;
                EXPECT_EQ(topSceneAt(end, point), 1) << point.x << "," << point.y;
            }
        }
    }
}

TEST(TransitionLooks, NoTwoKindsLookAlikeOnTheWay)
{
    // The picture of a kind: what is drawn where (rounded to whole points), how opaque and
    // tinted, and the overlay, at a few moments of the transition.
    std::map<std::string, std::string> kindsByPicture;
    for (int index = 0; index < 41; ++index) {
        TransitionKind kind{};
        ASSERT_TRUE(transitionKindFromIndex(index, kind));
        std::string picture;
        for (double progress : {0.2, 0.4, 0.7}) {
            const TransitionLook look = describeTransition(kind, progress, kDesign);
            // Red and alpha are enough to keep the black and the white fade apart. Colours that
            // differ only in green or blue would look the same here.
            picture += "|" + std::to_string(look.overlay.r) + "," + std::to_string(look.overlay.a);
            for (const SceneLook& layer : look.layers) {
                picture += layer.incoming ? " in" : " out";
                for (const CanvasPiece& piece : layer.pieces) {
                    picture += " " + std::to_string(piece.opacity) + "/" + std::to_string(piece.tint.r);
                    for (const Vec2& corner : piece.destination) {
                        picture +=
                            ":" + std::to_string(std::lround(corner.x)) + "," + std::to_string(std::lround(corner.y));
                    }
                }
            }
        }
        // emplace() leaves an existing entry alone, so on a clash `existing` still names the kind
        // that had this picture first.
        const auto [existing, fresh] = kindsByPicture.emplace(picture, transitionKindName(kind));
        EXPECT_TRUE(fresh) << transitionKindName(kind) << " looks like " << existing->second;
    }
}

TEST(TransitionLooks, MovesWipesSectorsAndFadesFollowTheProgress)
{
    const TransitionLook move = describeTransition(TransitionKind::MoveInLeft, 0.5, kDesign);
    ASSERT_EQ(move.layers.size(), 2u);
    EXPECT_TRUE(move.layers[1].incoming);
    // The incoming scene starts a full width to the left: -854 + 0.5 x 854 = -427. The outgoing
    // one stays at 0 beneath it.
    EXPECT_FLOAT_EQ(move.layers[1].pieces[0].destination[0].x, -427);
    EXPECT_FLOAT_EQ(move.layers[0].pieces[0].destination[0].x, 0);

    const TransitionLook slide = describeTransition(TransitionKind::SlideInRight, 0.25, kDesign);
    // In a slide both scenes move together: a quarter of 854 is 213.5, so the old one is at -213.5
    // and the new one at 854 - 213.5 = 640.5.
    EXPECT_FLOAT_EQ(slide.layers[0].pieces[0].destination[0].x, -213.5f);
    EXPECT_FLOAT_EQ(slide.layers[1].pieces[0].destination[0].x, 640.5f);

    const TransitionLook wipe = describeTransition(TransitionKind::WipeHorizontal, 0.25, kDesign);
    // A wipe moves nothing; the new scene's piece grows, and its right-hand corner has come a
    // quarter of the width.
    EXPECT_FLOAT_EQ(wipe.layers[1].pieces[0].destination[1].x, 213.5f);

    // A quarter of a counter-clockwise sweep from 12 o'clock covers the top-left quarter.
    const TransitionLook radial = describeTransition(TransitionKind::RadialCounterClockwise, 0.25, kDesign);
    // y grows upwards here, so (100, 400) is top left, seen from the centre (427, 240). The bottom
    // left is still to come and shows the old scene.
    EXPECT_EQ(topSceneAt(radial, Vec2(100, 400)), 1);
    EXPECT_EQ(topSceneAt(radial, Vec2(750, 400)), -1);
    EXPECT_EQ(topSceneAt(radial, Vec2(100, 100)), -1);
    const TransitionLook clockwise = describeTransition(TransitionKind::RadialClockwise, 0.25, kDesign);
    EXPECT_EQ(topSceneAt(clockwise, Vec2(750, 400)), 1);
    EXPECT_EQ(topSceneAt(clockwise, Vec2(100, 400)), -1);

    // Half of 255 is 127.5, which is rounded up.
    EXPECT_EQ(describeTransition(TransitionKind::CrossFade, 0.5, kDesign).layers[1].pieces[0].opacity, 128);
    // A quarter of the way is the middle of the first half: the overlay has reached half its
    // strength and the old scene is still on top. At three quarters it is fading out again over
    // the new one.
    const TransitionLook black = describeTransition(TransitionKind::FadeBlack, 0.25, kDesign);
    EXPECT_EQ(black.overlay, Color4B(0, 0, 0, 128));
    EXPECT_FALSE(black.layers.back().incoming);
    const TransitionLook white = describeTransition(TransitionKind::FadeWhite, 0.75, kDesign);
    EXPECT_EQ(white.overlay, Color4B(255, 255, 255, 128));
    EXPECT_TRUE(white.layers.back().incoming);

    const int tiles = kTransitionTileColumns * kTransitionTileRows;
    // Integer division rounds down, so the subtraction gives the larger half when the number is
    // odd: 7 tiles would leave 7 - 3 = 4.
    EXPECT_EQ(describeTransition(TransitionKind::TurnOffTiles, 0.5, kDesign).layers[1].pieces.size(),
              static_cast<std::size_t>(tiles - tiles / 2));
}

}  // namespace
