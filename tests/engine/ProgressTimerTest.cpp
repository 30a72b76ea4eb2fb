/*
 * Checks which part of a bar a ProgressTimer shows and how the progress actions move its
 * percentage over time. The first test compares the shown fraction, then the recorded quad, with
 * worked-out rectangles. The second runs the actions in the fixture's scene, where 30 frames make
 * one second.
 */
#include "RenderRecorder.h"
#include "SceneFixture.h"

#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

Sprite* bar()
{
    auto* texture = new Texture();
    texture->initWithRGBA(100, 20, std::vector<unsigned char>(100 * 20 * 4, 255));
    Sprite* sprite = Sprite::createWithTexture(texture);
    // Gives up the reference held since new; the sprite has to keep the texture from here on.
    texture->release();
    return sprite;
}

void expectNear(const Rect& actual, const Rect& expected)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-3);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-3);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3);
}

class ProgressTimerTest : public enginetest::SceneFixture {};

TEST_F(ProgressTimerTest, ShownPartFollowsMidpointAndChangeRate)
{
    ProgressTimer* timer = ProgressTimer::create(bar());
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->getContentSize(), Size(100, 20));
    // Along an axis with rate 1 the shown length is the percentage, with rate 0 it is the full 1,
    // and the origin is midpoint * (1 - length). For 50 percent from the middle that gives 0.5 *
    // (1 - 0.5) = 0.25; from the top, 1 * (1 - 0.5) = 0.5.
    const struct {
        Vec2 midpoint, rate;
        float percentage;
        Rect shown;
    } cases[] = {
        {{0.5f, 0.5f}, {1, 0}, 50, Rect(0.25f, 0, 0.5f, 1)},  // grows from the middle, horizontally only
        {{0.5f, 0.5f}, {1, 0}, 100, Rect(0, 0, 1, 1)},       {{0.5f, 0.5f}, {1, 0}, 0, Rect(0.5f, 0, 0, 1)},
        {{0, 0}, {1, 0}, 25, Rect(0, 0, 0.25f, 1)},  // fills from the left
        {{0, 1}, {0, 1}, 50, Rect(0, 0.5f, 1, 0.5f)},  // fills from the top down
        {{0.5f, 0.5f}, {1, 0}, 150, Rect(0, 0, 1, 1)},  // clamped to 100
    };
    for (const auto& c : cases) {
        timer->setMidpoint(c.midpoint);
        timer->setBarChangeRate(c.rate);
        timer->setPercentage(c.percentage);
        EXPECT_EQ(timer->shownFraction(), c.shown) << c.percentage;
    }

    // The change rate is still (1, 0) from the last case, so 30 percent shows 30 of the 100 pixels
    // at full height.
    timer->setMidpoint(Vec2(0, 0));
    timer->setPercentage(30);
    timer->setAnchorPoint(Vec2(0, 0));
    enginetest::RenderRecorder recorder;
    timer->visit(recorder);
    ASSERT_EQ(recorder.quads.size(), 1u);
    expectNear(recorder.quads[0].sourceRect, Rect(0, 0, 30, 20));
    expectNear(enginetest::RenderRecorder::placed(recorder.quads[0]), Rect(0, 0, 30, 20));
    timer->setPercentage(0);
    timer->visit(recorder);
    // The recorder keeps the quad of the first visit, so a count that stays at one means the
    // second visit added none.
    EXPECT_EQ(recorder.quads.size(), 1u) << "an empty bar draws nothing";
    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
}

TEST_F(ProgressTimerTest, ProgressToFillsInItsDurationOnTheDirectorsClock)
{
    ProgressTimer* timer = ProgressTimer::create(bar());
    scene->addChild(timer);
    timer->runAction(ProgressTo::create(2, 100));
    stepFrames(30);
    EXPECT_NEAR(timer->getPercentage(), 50, 0.01);
    stepFrames(30);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 100);
    // Steps past the end of the action to see that the value stays at 100.
    stepFrames(5);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 100);

    // Starts from its own 80, not from the 100 reached above: halfway through it stands at (80 +
    // 20) / 2 = 50.
    timer->runAction(ProgressFromTo::create(1, 80, 20));
    stepFrames(15);
    EXPECT_NEAR(timer->getPercentage(), 50, 0.01);
    stepFrames(15);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 20);
}

}  // namespace
