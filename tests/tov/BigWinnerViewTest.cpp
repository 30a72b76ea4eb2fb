// The completed-task popup: built hidden with its reward, then its entrance in time.
#include <gtest/gtest.h>

#include "engine/LabelAtlas.h"
#include "engine/Sprite.h"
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
    const std::pair<engine::Node*, engine::Vec2> ends[] = {
        {first, {427 - 60.5f, 253}}, {second, {427 + 60.5f, 253}}, {big, {427, 250}},
        {banner, {427, 230}},        {reward, {427, 185}},
    };
    for (const auto& [node, end] : ends) {
        EXPECT_NEAR(node->getPositionX(), end.x, 0.01f);
        EXPECT_NEAR(node->getPositionY(), end.y, 0.01f);
    }
    EXPECT_FLOAT_EQ(first->getScale(), 0.6f);
    EXPECT_FLOAT_EQ(banner->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(reward->getScale(), 1.0f);
    EXPECT_FALSE(view->isTouchEnabled());
}

}  // namespace
