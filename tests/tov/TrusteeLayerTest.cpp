// The auto-play lock on its own in a bare scene: its idle loop at chosen moments, the slide that
// leaves auto-play and the one that springs back, and that it takes every touch while shown and
// none while hidden.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/Sprite.h"
#include "engine/TouchDispatcher.h"
#include "tests/tov/ViewFixture.h"
#include "tov/TrusteeLayer.h"

namespace tovtest {
namespace {

constexpr float kCentreX = 427;
constexpr float kCentreY = 240;

// A handler under the lock that counts what reaches it.
class TableBelow : public engine::TouchHandler {
public:
    TableBelow() { dispatcher().addTargetedHandler(this, -128, false); }
    ~TableBelow() override { dispatcher().removeHandler(this); }
    bool onTouchBegan(engine::Touch*) override
    {
        ++received;
        return false;
    }
    int received = 0;

private:
    static engine::TouchDispatcher& dispatcher() { return engine::Director::instance().getTouchDispatcher(); }
};

class TrusteeLayerTest : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        m_pLayer = TrusteeLayer::intWith(engine::Vec2(kCentreX, kCentreY));
        ASSERT_NE(m_pLayer, nullptr);
        m_pLayer->setCancelCallback([this] { ++m_cancels; });
        m_pScene->addChild(m_pLayer, 1000);
        m_pLayer->setVisible(true);
        m_pLayer->resert();
        step();
    }
    // Takes the lock and slides it to `x`.
    void slideTo(float x)
    {
        touch("began", engine::Vec2(kCentreX, kCentreY));
        touch("moved", engine::Vec2((kCentreX + x) / 2, kCentreY));
        touch("moved", engine::Vec2(x, kCentreY));
    }
    engine::Sprite& lock() const { return *m_pLayer->lock(); }

    TrusteeLayer* m_pLayer = nullptr;
    int m_cancels = 0;
};

TEST_F(TrusteeLayerTest, SlidingTheLockPastItsReachLeavesAutoPlayAndShortOfItSpringsBack)
{
    struct Case {
        float offset;
        bool cancels;
    };
    for (const Case c : {Case{185, false}, Case{186, true}, Case{-185, false}, Case{-186, true}}) {
        SCOPED_TRACE(c.offset);
        m_cancels = 0;
        slideTo(kCentreX + c.offset);
        EXPECT_EQ(m_cancels, c.cancels ? 1 : 0);
        if (!c.cancels) EXPECT_FLOAT_EQ(lock().getPositionX(), kCentreX + c.offset);
        touch("ended", engine::Vec2(kCentreX + c.offset, kCentreY));
        EXPECT_FALSE(m_pLayer->isDragging());
        EXPECT_EQ(lock().getPosition(), engine::Vec2(kCentreX, kCentreY)) << "back in the middle, breathing";
        EXPECT_GT(lock().numberOfRunningActions(), 0u);
        for (int i = 0; i < 2 * TrusteeLayer::kArrowsPerSide; ++i) EXPECT_EQ(m_pLayer->arrow(i)->getOpacity(), 0);
    }
}

TEST_F(TrusteeLayerTest, TheLockFadesAndShrinksAsItIsSlid)
{
    touch("began", engine::Vec2(kCentreX, kCentreY));
    EXPECT_TRUE(m_pLayer->isDragging());
    EXPECT_FLOAT_EQ(lock().getScale(), 1.2f);
    EXPECT_EQ(lock().getOpacity(), 255);
    EXPECT_FALSE(m_pLayer->ring()->isVisible());
    EXPECT_EQ(lock().numberOfRunningActions(), 0u);
    touch("moved", engine::Vec2(kCentreX + 100, kCentreY + 30));
    EXPECT_EQ(lock().getPosition(), engine::Vec2(kCentreX + 100, kCentreY)) << "sideways only";
    EXPECT_EQ(lock().getOpacity(), 155);
    EXPECT_NEAR(lock().getScale(), 155 / 255.0f + 0.2f, 1e-5);
    touch("moved", engine::Vec2(kCentreX - 40.6f, kCentreY));
    EXPECT_EQ(lock().getOpacity(), 215);
}

TEST_F(TrusteeLayerTest, WhileShownNoTouchReachesTheTableAndHiddenItTakesNone)
{
    TableBelow table;
    // Outside the lock: taken and swallowed, and it moves nothing.
    tap(engine::Vec2(100, 100));
    touch("began", engine::Vec2(700, 400));
    touch("moved", engine::Vec2(800, 400));
    touch("ended", engine::Vec2(800, 400));
    EXPECT_EQ(table.received, 0);
    EXPECT_FALSE(m_pLayer->isDragging());
    EXPECT_EQ(m_cancels, 0);

    m_pLayer->setVisible(false);
    tap(engine::Vec2(kCentreX, kCentreY));
    EXPECT_EQ(table.received, 1);
    EXPECT_EQ(m_cancels, 0);
}

TEST_F(TrusteeLayerTest, HiddenInTheMiddleOfASlideItComesBackAtRest)
{
    slideTo(kCentreX + 120);
    m_pLayer->setVisible(false);
    EXPECT_FALSE(m_pLayer->isDragging());
    m_pLayer->setVisible(true);
    m_pLayer->resert();
    EXPECT_EQ(lock().getPosition(), engine::Vec2(kCentreX, kCentreY));
    EXPECT_GT(lock().numberOfRunningActions(), 0u);
    // A slide that cancelled leaves it at rest too, whether or not its end ever arrives.
    m_cancels = 0;
    slideTo(kCentreX + 200);
    EXPECT_EQ(m_cancels, 1);
    EXPECT_FALSE(m_pLayer->isDragging());
    EXPECT_EQ(lock().getPosition(), engine::Vec2(kCentreX, kCentreY));
}

TEST_F(TrusteeLayerTest, TheIdleLoopBreathesTheLockAndRunsTheArrowsOutwards)
{
    // A fresh loop: the lock at rest, the ring hidden, the arrows dark.
    m_pLayer->setVisible(false);
    m_pLayer->setVisible(true);
    slideTo(kCentreX);
    touch("ended", engine::Vec2(kCentreX, kCentreY));
    EXPECT_EQ(lock().getOpacity(), 130);
    EXPECT_FLOAT_EQ(lock().getScale(), 0.9f);
    EXPECT_FALSE(m_pLayer->ring()->isVisible());
    struct Moment {
        double at;
        uint8_t lockOpacity;
        bool ring;
        // The right-hand arrows, inner to outer, lit (above half) or dark (below).
        bool lit[3];
    };
    // Each pair lights up 0.2 s after the one inside it and stays lit 0.2 s.
    const Moment moments[] = {{0.1, 192, false, {false, false, false}},
                              {0.5, 255, true, {true, false, false}},
                              {0.75, 255, true, {true, true, false}},
                              {1.05, 255, true, {false, true, true}},
                              {1.5, 192, true, {false, false, false}}};
    double elapsed = 0;
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.at);
        stepSeconds(m.at - elapsed);
        elapsed = m.at;
        // Within what one frame changes of a fade.
        EXPECT_NEAR(lock().getOpacity(), m.lockOpacity, 22);
        EXPECT_EQ(m_pLayer->ring()->isVisible(), m.ring);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(m_pLayer->arrow(i)->getOpacity() > 127, m.lit[i]) << "right arrow " << i;
            EXPECT_EQ(m_pLayer->arrow(3 + i)->getOpacity(), m_pLayer->arrow(i)->getOpacity()) << "the left mirrors it";
        }
    }
    EXPECT_TRUE(m_pLayer->arrow(3)->isFlipX());
}

}  // namespace
}  // namespace tovtest
