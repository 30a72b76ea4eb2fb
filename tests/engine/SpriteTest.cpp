/*
 * Checks what plain and nine-slice sprites draw from the frames of the temporary sheet. SetUp
 * registers the sheet, the drawing tests visit a sprite with a recorder, and the recorded quads
 * are compared by their rectangle in the sheet and by where they are placed. Rectangles within a
 * picture count y down from its top, while node positions count y up from the bottom, so a top
 * slice has source y 0 but a high placed y.
 */
#include "RenderRecorder.h"
#include "SheetFixture.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace engine;
using enginetest::RenderRecorder;

namespace {

class SpriteTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes the framework skip the test body, so the tests can rely on both
    // frames being registered.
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
    // The full 32 x 26 counts, not the 30 x 20 left after trimming, so a trimmed picture takes the
    // same room in a layout as the whole one.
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
    // A failed change by name reports false and leaves the frame shown before in place.
    EXPECT_FALSE(a->setDisplayFrameWithName("nothing.png"));
    EXPECT_EQ(a->getDisplayFrame(), b);
}

TEST_F(SpriteTest, TrimmedFrameDrawsAtItsOffsetAndFlipMirrorsIt)
{
    Sprite* a = Sprite::createWithSpriteFrameName("a.png");  // 30 x 20 trimmed of 32 x 26, offset (1, -2)
    // With the anchor at the lower left corner, placed rectangles count straight from the
    // position.
    a->setAnchorPoint(Vec2(0, 0));
    a->setPosition(100, 50);
    a->setColor(Color3B(10, 20, 30));
    a->setOpacity(128);
    RenderRecorder recorder;
    a->visit(recorder);
    a->setFlipX(true);
    a->visit(recorder);

    ASSERT_EQ(recorder.quads.size(), 2u);
    // The reference is taken after both visits; a visit that added a quad could move the vector's
    // memory and leave it dangling.
    const TexturedQuad& plain = recorder.quads[0];
    EXPECT_EQ(plain.sourceRect, Rect(0, 0, 30, 20));
    // Centred in 32 x 26 gives (1, 3); the offset moves it by (1, -2).
    EXPECT_EQ(RenderRecorder::placed(plain), Rect(102, 51, 30, 20));
    EXPECT_EQ(plain.tint, Color3B(10, 20, 30));
    EXPECT_EQ(plain.opacity, 128);
    EXPECT_TRUE(recorder.quads[1].flipX);
    // Flipping also mirrors the offset: x becomes 1 - 1 = 0, so the left edge is at 100 + 0. The y
    // stays at 50 + 3 - 2 = 51.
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
    // The source stays as it lies in the sheet, with a flag for the turn, while the quad's size is
    // upright. The turned rectangle spans x from 32 to 52, so the top 5 upright rows checked below
    // begin at 52 - 5 = 47.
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
    // Choosing a part of the texture also resizes the sprite to that part.
    whole->setTextureRect(Rect(8, 8, 16, 4));
    EXPECT_EQ(whole->getContentSize(), Size(16, 4));
    EXPECT_EQ(whole->getTextureRect(), Rect(8, 8, 16, 4));
    EXPECT_EQ(whole->getTexture(), TextureCache::instance().textureForKey("sheet.png"));
}

// A picture stretched in nine slices, drawn from the same sheet.
class Scale9SpriteTest : public SpriteTest {
protected:
    // Moves the sprite's anchor to the lower left corner, so placed rectangles start at (0, 0) for
    // a sprite without a position. The quads are returned by value because the recorder ends with
    // the call.
    static std::vector<TexturedQuad> drawn(Scale9Sprite& sprite)
    {
        sprite.setAnchorPoint(Vec2(0, 0));
        RenderRecorder recorder;
        sprite.visit(recorder);
        return recorder.quads;
    }
    // Compared with the expected surface, the sum shows a missing or wrongly stretched slice
    // without checking each one.
    static float area(const std::vector<TexturedQuad>& quads)
    {
        float sum = 0;
        for (const TexturedQuad& quad : quads) sum += quad.size.width * quad.size.height;
        return sum;
    }
};

TEST_F(Scale9SpriteTest, CornersKeepTheirSizeWhileEdgesAndMiddleStretch)
{
    // "b.png" is 10 x 20 upright, turned in its sheet: borders 2 left, 2 right, 5 top, 5 bottom.
    Scale9Sprite* frame = Scale9Sprite::createWithSpriteFrameName("b.png", Rect(2, 5, 6, 10));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getContentSize(), Size(10, 20));
    // The middle column gets 30 - 2 - 2 = 26 and the middle row 40 - 5 - 5 = 30, which is the size
    // expected of the middle slice.
    frame->setPreferredSize(Size(30, 40));
    const std::vector<TexturedQuad> quads = drawn(*frame);
    ASSERT_EQ(quads.size(), 9u);
    EXPECT_FLOAT_EQ(area(quads), 30 * 40);

    SpriteFrame* picture = SpriteFrameCache::instance().spriteFrameByName("b.png");
    // Slices are recorded from the top left to the bottom right, with the middle at index 4. The
    // top row is placed at y = 40 - 5 = 35, the right column at x = 30 - 2 = 28.
    const TexturedQuad& topLeft = quads[0];
    EXPECT_EQ(RenderRecorder::placed(topLeft), Rect(0, 35, 2, 5));
    // The expected source goes through framePartInSheet because the slice is given in upright
    // coordinates but the frame lies turned in the sheet.
    EXPECT_EQ(topLeft.sourceRect, framePartInSheet(*picture, Rect(0, 0, 2, 5)));
    EXPECT_TRUE(topLeft.sourceRotated);
    const TexturedQuad& middle = quads[4];
    EXPECT_EQ(RenderRecorder::placed(middle), Rect(2, 5, 26, 30));
    EXPECT_EQ(middle.sourceRect, framePartInSheet(*picture, Rect(2, 5, 6, 10)));
    const TexturedQuad& bottomRight = quads[8];
    EXPECT_EQ(RenderRecorder::placed(bottomRight), Rect(28, 0, 2, 5));
    EXPECT_EQ(bottomRight.sourceRect, framePartInSheet(*picture, Rect(8, 15, 2, 5)));
}

TEST_F(Scale9SpriteTest, ANodeSmallerThanTheBordersSqueezesThem)
{
    Scale9Sprite* frame = Scale9Sprite::createWithSpriteFrameName("b.png", Rect(2, 5, 6, 10));
    ASSERT_NE(frame, nullptr);
    // The borders need 2 + 2 = 4 across and 5 + 5 = 10 upwards, twice what the node has. Both
    // shrink by half, so each corner is 1 x 2.5.
    frame->setPreferredSize(Size(2, 5));
    const std::vector<TexturedQuad> quads = drawn(*frame);
    // The middle column and row vanish; the four corners share the node.
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_EQ(RenderRecorder::placed(quads[0]), Rect(0, 2.5f, 1, 2.5f));
    EXPECT_EQ(RenderRecorder::placed(quads[3]), Rect(1, 0, 1, 2.5f));
}

TEST_F(Scale9SpriteTest, ATrimmedFrameAtItsOwnSizeDrawsWhereTheSpriteDraws)
{
    // "a.png": 30 x 20 trimmed of 32 x 26, offset (1, -2).
    Scale9Sprite* frame = Scale9Sprite::createWithSpriteFrameName("a.png", Rect(4, 4, 24, 18));
    // The inner rectangle is measured in the untrimmed picture: it ends at 4 + 18 = 22, which fits
    // in a height of 26 but not in the trimmed 20.
    ASSERT_NE(frame, nullptr);
    const std::vector<TexturedQuad> quads = drawn(*frame);
    EXPECT_FLOAT_EQ(area(quads), 30 * 20);
    // Start values far outside the scene, so the first quad replaces all four and the loop ends
    // with the box around all slices.
    float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;
    for (const TexturedQuad& quad : quads) {
        const Rect placed = RenderRecorder::placed(quad);
        left = std::min(left, placed.getMinX());
        bottom = std::min(bottom, placed.getMinY());
        right = std::max(right, placed.getMaxX());
        top = std::max(top, placed.getMaxY());
    }
    // Centred in 32 x 26 the trimmed picture starts at (1, 3); its offset moves it to (2, 1).
    EXPECT_EQ(Rect(left, bottom, right - left, top - bottom), Rect(2, 1, 30, 20));
}

TEST_F(Scale9SpriteTest, AnInnerRectangleOutsideThePictureOrNoFrameIsRefused)
{
    LogCapture capture;
    // 2 + 9 = 11 goes past the upright width of 10, though it would fit in the turned width of 20.
    // The next case starts left of the picture.
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("b.png", Rect(2, 5, 9, 10)), nullptr);
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("b.png", Rect(-1, 5, 6, 10)), nullptr);
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("nothing.png", Rect(0, 0, 1, 1)), nullptr);
    EXPECT_EQ(Scale9Sprite::create(nullptr, Rect()), nullptr);
}

}  // namespace
