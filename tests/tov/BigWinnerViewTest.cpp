// The completed-task popup: built hidden with its reward, then its entrance in time.
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/LabelAtlas.h"
#include "engine/Sprite.h"
#include "tests/support/WindowBoxes.h"
#include "tests/ui/UiFixture.h"
#include "tov/BigWinnerView.h"

namespace {

class BigWinnerViewTest : public uitest::UiFixture {
protected:
    // The view's children by drawing order: light, the two small coupons, the big coupon,
    // the banner, the reward number.
    static engine::Node* part(const BigWinnerView* view, std::size_t index) { return view->getChildren().at(index); }
};

TEST_F(BigWinnerViewTest, CouponsDropInOneAfterAnotherAndTheRewardBouncesInLast)
{
    BigWinnerView* view = BigWinnerView::createWithReward("1200");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->rewardText(), "1200");
    view->setVisible(false);
    scene->addChild(view);
    stepFrames(30);  // hidden, nothing moves before show()
    engine::Node* light = part(view, 0);
    engine::Node* first = part(view, 1);
    engine::Node* second = part(view, 2);
    engine::Node* big = part(view, 3);
    engine::Node* banner = part(view, 4);
    engine::Node* reward = part(view, 5);
    ASSERT_NE(dynamic_cast<engine::LabelAtlas*>(reward), nullptr);
    EXPECT_FALSE(light->isVisible());
    EXPECT_EQ(first->getPositionY(), 480 + 85);

    view->setVisible(true);
    view->show();
    stepFrames(12);  // 0.4 s
    EXPECT_TRUE(light->isVisible());
    EXPECT_LT(big->getPositionY(), 480 + 85);
    EXPECT_EQ(first->getPositionY(), 480 + 85);  // waits half a second
    EXPECT_EQ(second->getPositionY(), 480 + 85);  // waits a second
    EXPECT_EQ(reward->getScale(), 0.0f);

    stepFrames(54);  // 2.2 s: everything in place
    EXPECT_NEAR(first->getPositionX(), 427 - 60.5f, 0.01f);
    EXPECT_NEAR(second->getPositionX(), 427 + 60.5f, 0.01f);
    EXPECT_NEAR(first->getPositionY(), big->getPositionY() + 3, 0.01f);
    EXPECT_FLOAT_EQ(first->getScale(), 0.6f);
    EXPECT_FLOAT_EQ(banner->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(reward->getScale(), 1.0f);
    EXPECT_FALSE(view->isTouchEnabled());
}

// Once in, the award is one column on every window the game is drawn on: the ribbon above the
// coupons, the amount below them, nothing covering another part, all of it on the window.
TEST_F(BigWinnerViewTest, TheRibbonCouponsAndAmountStandApartOnEveryWindow)
{
    struct DesignSize {
        engine::Director& director;
        ~DesignSize() { director.setDesignResolutionSize(854, 480, engine::ResolutionPolicy::ExactFit); }
    } restore{engine::Director::instance()};
    for (const engine::Size window :
         {engine::Size(854, 480), engine::Size(800, 480), engine::Size(1280, 720), engine::Size(480, 320)}) {
        SCOPED_TRACE(testing::Message() << window.width << " x " << window.height);
        engine::Director::instance().setDesignResolutionSize(window.width, window.height,
                                                             engine::ResolutionPolicy::ExactFit);
        BigWinnerView* view = BigWinnerView::createWithReward("1200");
        ASSERT_NE(view, nullptr);
        scene->addChild(view);
        view->show();
        stepFrames(75);
        using supporttest::overlaps;
        using supporttest::windowBox;
        const engine::Rect coupons[] = {windowBox(*part(view, 1)), windowBox(*part(view, 2)),
                                        windowBox(*part(view, 3))};
        const engine::Rect banner = windowBox(*part(view, 4));
        const engine::Rect reward = windowBox(*part(view, 5));
        const engine::Rect screen(0, 0, window.width, window.height);
        for (const engine::Rect& coupon : coupons) {
            EXPECT_FALSE(overlaps(banner, coupon));
            EXPECT_FALSE(overlaps(reward, coupon));
            EXPECT_LT(coupon.getMaxY(), banner.getMinY());
            EXPECT_GT(coupon.getMinY(), reward.getMaxY());
        }
        for (const engine::Rect& box : {banner, reward, coupons[2]}) {
            EXPECT_NEAR(box.getMidX(), window.width / 2, 0.01f);
            EXPECT_TRUE(screen.containsPoint({box.getMinX(), box.getMinY()}) &&
                        screen.containsPoint({box.getMaxX(), box.getMaxY()}));
        }
        EXPECT_NEAR((banner.getMaxY() + reward.getMinY()) / 2, window.height / 2, 0.01f);
        view->removeFromParent();
    }
}

}  // namespace
