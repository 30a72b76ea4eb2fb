#include "RenderRecorder.h"
#include "SheetFixture.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

#include <gtest/gtest.h>

using namespace engine;
using enginetest::RenderRecorder;

namespace {

class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("sheet.plist")); }
    void TearDown() override
    {
        Director::instance().reset();
        SpriteFrameCache::instance().removeAll();
        TextureCache::instance().removeAll();
    }

    enginetest::SheetFixture sheet;
};

TEST_F(SpriteTest, FramesFromTheCacheSizeTheSpriteByTheirUntrimmedSize)
{
    Sprite* a = Sprite::createWithSpriteFrameName("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getContentSize(), Size(32, 26));
    EXPECT_EQ(a->getAnchorPoint(), Vec2(0.5f, 0.5f));

    SpriteFrame* b = SpriteFrameCache::instance().spriteFrameByName("b.png");
    a->setDisplayFrame(b);
    EXPECT_EQ(a->getContentSize(), Size(10, 20));
    EXPECT_TRUE(a->isFrameDisplayed(b));
    EXPECT_FALSE(a->isFrameDisplayed(SpriteFrameCache::instance().spriteFrameByName("a.png")));
    EXPECT_EQ(a->getDisplayFrame(), b);

    LogCapture capture;
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nothing.png"), nullptr);
    EXPECT_EQ(Sprite::create("nothing.png"), nullptr);
    EXPECT_FALSE(a->setDisplayFrameWithName("nothing.png"));
    EXPECT_EQ(a->getDisplayFrame(), b);
}

TEST_F(SpriteTest, TrimmedFrameDrawsAtItsOffsetAndFlipMirrorsIt)
{
    Sprite* a = Sprite::createWithSpriteFrameName("a.png");  // 30 x 20 trimmed of 32 x 26, offset (1, -2)
    a->setAnchorPoint(Vec2(0, 0));
    a->setPosition(100, 50);
    a->setColor(Color3B(10, 20, 30));
    a->setOpacity(128);
    RenderRecorder recorder;
    a->visit(recorder);
    a->setFlipX(true);
    a->visit(recorder);

    ASSERT_EQ(recorder.quads.size(), 2u);
    const TexturedQuad& plain = recorder.quads[0];
    EXPECT_EQ(plain.sourceRect, Rect(0, 0, 30, 20));
    // Centred in 32 x 26 gives (1, 3); the offset moves it by (1, -2).
    EXPECT_EQ(RenderRecorder::placed(plain), Rect(102, 51, 30, 20));
    EXPECT_EQ(plain.tint, Color3B(10, 20, 30));
    EXPECT_EQ(plain.opacity, 128);
    EXPECT_TRUE(recorder.quads[1].flipX);
    EXPECT_EQ(RenderRecorder::placed(recorder.quads[1]), Rect(100, 51, 30, 20));
}

TEST_F(SpriteTest, RotatedFrameDrawsUprightFromItsTurnedRectangle)
{
    Sprite* b = Sprite::createWithSpriteFrameName("b.png");
    b->setAnchorPoint(Vec2(0, 0));
    RenderRecorder recorder;
    b->visit(recorder);
    ASSERT_EQ(recorder.quads.size(), 1u);
    EXPECT_TRUE(recorder.quads[0].sourceRotated);
    EXPECT_EQ(recorder.quads[0].sourceRect, Rect(32, 4, 20, 10));
    EXPECT_EQ(recorder.quads[0].size, Size(10, 20));

    // The top 5 upright rows of the 10 x 20 frame lie in the sheet's rightmost 5 columns.
    EXPECT_EQ(framePartInSheet(*b->getDisplayFrame(), Rect(0, 0, 10, 5)), Rect(47, 4, 5, 10));
}

TEST_F(SpriteTest, StandalonePictureAndTextureRect)
{
    Sprite* whole = Sprite::create("sheet.png");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->getContentSize(), Size(64, 32));
    whole->setTextureRect(Rect(8, 8, 16, 4));
    EXPECT_EQ(whole->getContentSize(), Size(16, 4));
    EXPECT_EQ(whole->getTextureRect(), Rect(8, 8, 16, 4));
    EXPECT_EQ(whole->getTexture(), TextureCache::instance().textureForKey("sheet.png"));
}

}  // namespace
