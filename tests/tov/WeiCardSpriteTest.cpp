// The wei on the table: three cards face down that only their owner may turn up, for a second,
// by touching them or up to a card height below them.

#include <gtest/gtest.h>

#include "engine/SpriteFrameCache.h"
#include "tests/tov/ViewFixture.h"
#include "tov/TablePictures.h"
#include "tov/WeiCardSprite.h"

namespace tovtest {
namespace {

class WeiCardSpriteTest : public ViewFixture {
protected:
    WeiCardSprite* place(uint8_t card, int seat)
    {
        WeiCardSprite* wei = WeiCardSprite::WeiCardSpriteWith(card, seat);
        EXPECT_NE(wei, nullptr);
        if (!wei) return nullptr;
        // Inside a parent placed elsewhere, as the weaves of a seat are.
        engine::Node* weaves = engine::Node::create();
        weaves->setPosition(300, 200);
        m_pScene->addChild(weaves);
        wei->setPosition(40, 30);
        weaves->addChild(wei);
        return wei;
    }
    static bool shows(engine::Sprite& sprite, const std::string& frame)
    {
        return sprite.isFrameDisplayed(engine::SpriteFrameCache::instance().spriteFrameByName(frame));
    }
    static bool allShow(WeiCardSprite& wei, const std::string& frame)
    {
        return shows(wei, frame) && shows(*wei.secondCard(), frame) && shows(*wei.thirdCard(), frame);
    }
    // A point of the wei's bottom card, `below` card heights under its centre, in the window.
    static engine::Vec2 onCard(WeiCardSprite& wei, float below = 0)
    {
        const engine::Size size = wei.getContentSize();
        return wei.convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2 - below * size.height));
    }
};

TEST_F(WeiCardSpriteTest, ThreeCardsStandFaceDownBehindEachOther)
{
    WeiCardSprite* wei = place(0x13, 1);
    ASSERT_NE(wei, nullptr);
    EXPECT_TRUE(allShow(*wei, table_picture::kTableCardBack));
    EXPECT_FLOAT_EQ(wei->secondCard()->getPositionY(), 22);
    EXPECT_FLOAT_EQ(wei->thirdCard()->getPositionY(), 44);
    EXPECT_EQ(wei->secondCard()->getZOrder(), -1);
    EXPECT_EQ(wei->thirdCard()->getZOrder(), -2);
}

TEST_F(WeiCardSpriteTest, ItsOwnerSeesTheCardsForOneSecond)
{
    WeiCardSprite* wei = place(0x13, 1);
    ASSERT_NE(wei, nullptr);
    // Most of a card height below the bottom card still opens it.
    touch("began", onCard(*wei, 0.9f));
    touch("ended", onCard(*wei, 0.9f));
    EXPECT_TRUE(allShow(*wei, "acount_zipxd3.png"));
    step(29);
    EXPECT_TRUE(wei->isShowingFaces());
    step();
    EXPECT_TRUE(allShow(*wei, table_picture::kTableCardBack));

    WeiCardSprite* small = place(0x07, 1);
    tap(onCard(*small));
    EXPECT_TRUE(allShow(*small, "acount_zipxx7.png"));
}

TEST_F(WeiCardSpriteTest, AnotherPlayersWeiStaysHiddenAndTheTouchGoesOn)
{
    WeiCardSprite* wei = place(0x13, 0);
    ASSERT_NE(wei, nullptr);
    engine::Vec2 point = onCard(*wei);
    engine::Touch probe(0, director().convertToUI(point), point);
    EXPECT_FALSE(wei->onTouchBegan(&probe));
    EXPECT_TRUE(allShow(*wei, table_picture::kTableCardBack));
    // Far below the weave, nothing is claimed either.
    WeiCardSprite* mine = place(0x13, 1);
    point = onCard(*mine, 2);
    engine::Touch far(1, director().convertToUI(point), point);
    EXPECT_FALSE(mine->onTouchBegan(&far));
}

TEST_F(WeiCardSpriteTest, AWeaveRedrawnDuringThePeekLeavesNothingBehind)
{
    WeiCardSprite* wei = place(0x13, 1);
    ASSERT_NE(wei, nullptr);
    tap(onCard(*wei));
    ASSERT_TRUE(wei->isShowingFaces());
    wei->getParent()->removeAllChildren();
    // The restore was the sprite's own action: it went with the sprite.
    step(60);
    EXPECT_FALSE(director().getTouchDispatcher().isRegistered(wei));
}

}  // namespace
}  // namespace tovtest
