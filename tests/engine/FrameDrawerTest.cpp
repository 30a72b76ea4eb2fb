/*
 * Checks that a frame is drawn when the picture has changed and skipped when it has not. The
 * fixture builds a small scene and runs it through the director; frame() steps the director, then
 * hands the drawer a callback that visits the running scene. The recorder keeps the quads and
 * fills that reach it, so an unchanged count means that nothing was drawn. Tests first draw one
 * frame, because a new drawer has no earlier picture to compare with.
 */
#include "DirectorFixture.h"
#include "RenderRecorder.h"

#include "engine/ActionInterval.h"
#include "engine/DrawList.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

#include <functional>

using namespace engine;

namespace {

Texture* plainTexture(unsigned char grey)
{
    auto* texture = new Texture();
    EXPECT_TRUE(texture->initWithRGBA(4, 4, std::vector<unsigned char>(4 * 4 * 4, grey)));
    texture->autorelease();
    return texture;
}

// A scene as a screen is built: a background, a sprite, a label, a tinted patch.
class FrameDrawerTest : public enginetest::DirectorFixture {
protected:
    // Also called by hand from the test that tries many changes, so it has to build a complete new
    // scene on each call and overwrite the pointers below.
    void SetUp() override
    {
        DirectorFixture::SetUp();
        scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(0, 80, 0, 255)));
        texture = plainTexture(200);
        sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(100, 100);
        scene->addChild(sprite);
        label = LabelTTF::create("42%", "HelveticaNeue-Bold", 18);
        label->setPosition(427, 200);
        scene->addChild(label);
        director().runWithScene(scene);
    }

    // One frame as the host runs it: step, then draw what changed into the recorder.
    bool frame()
    {
        // Stepping comes first, so actions and scene changes made by this step are in the picture
        // that the drawer compares.
        director().step(enginetest::kFrame);
        // The result tells whether this frame was drawn; framesDrawn() counts on it.
        return drawer.draw(recorder, [](Renderer& list) {
            list.beginFrame(Color4B(0, 0, 0, 255));
            if (Scene* running = director().getRunningScene()) running->visit(list);
        });
    }

    // Frames drawn out of `frames`.
    int framesDrawn(int frames)
    {
        int drawn = 0;
        for (int i = 0; i < frames; ++i) drawn += frame() ? 1 : 0;
        return drawn;
    }

    Scene* scene = nullptr;
    Texture* texture = nullptr;
    Sprite* sprite = nullptr;
    LabelTTF* label = nullptr;
    FrameDrawer drawer;
    enginetest::RenderRecorder recorder;
};

TEST_F(FrameDrawerTest, AnUnchangedScreenIssuesNoDrawingAfterItsFirstFrame)
{
    ASSERT_TRUE(frame());
    const std::size_t firstFrameQuads = recorder.quads.size();
    const std::size_t firstFrameFills = recorder.fills.size();
    // The sprite and the label give at least one quad each; the background layer is recorded as a
    // fill.
    EXPECT_GE(firstFrameQuads, 2u);
    EXPECT_EQ(framesDrawn(60), 0);
    EXPECT_EQ(recorder.quads.size(), firstFrameQuads);
    EXPECT_EQ(recorder.fills.size(), firstFrameFills);

    drawer.invalidate();
    EXPECT_TRUE(frame()) << "a target that lost its picture is drawn again";
    EXPECT_FALSE(frame());
}

TEST_F(FrameDrawerTest, AnAnimationIsDrawnOnEveryFrameAtItsExactPlaceAndStopsCostingWhenItEnds)
{
    ASSERT_TRUE(frame());
    sprite->runAction(MoveBy::create(1.0f, Vec2(300, 0)));
    // 300 points in 30 frames is 10 a frame: the sprite's centre is at 110 after frame 1 and at
    // 400 after frame 30.
    for (int i = 1; i <= 30; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        // The recorder keeps adding quads, so without this the search below would find the sprite
        // as an earlier frame drew it.
        recorder.quads.clear();
        ASSERT_TRUE(frame());
        const auto drawnSprite = std::find_if(recorder.quads.begin(), recorder.quads.end(),
                                              [&](const TexturedQuad& quad) { return quad.texture == texture; });
        ASSERT_NE(drawnSprite, recorder.quads.end());
        EXPECT_NEAR(enginetest::RenderRecorder::placed(*drawnSprite).getMidX(), 100 + 300.0f * i / 30, 0.01f);
    }
    EXPECT_EQ(framesDrawn(30), 0) << "the sprite stands still at its end";
}

TEST_F(FrameDrawerTest, EveryKindOfChangeOnScreenIsDrawnOnceWithoutTheScreenSayingSo)
{
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"moved", [&] { sprite->setPosition(101, 100); }},
        {"turned", [&] { sprite->setRotation(10); }},
        {"faded", [&] { sprite->setOpacity(128); }},
        {"tinted", [&] { sprite->setColor(Color3B(255, 0, 0)); }},
        {"hidden", [&] { sprite->setVisible(false); }},
        {"flipped", [&] { sprite->setFlipX(true); }},
        {"reordered", [&] { sprite->setZOrder(5); }},
        {"a child added", [&] { scene->addChild(Sprite::createWithTexture(plainTexture(10))); }},
        {"a child removed", [&] { label->removeFromParent(); }},
        {"new text", [&] { label->setString("43%"); }},
        {"new pixels of the same size",
         [&] { ASSERT_TRUE(texture->initWithRGBA(4, 4, std::vector<unsigned char>(4 * 4 * 4, 90))); }},
        {"another scene", [&] { director().replaceScene(Scene::create()); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        // A new scene for each case, so one change, such as hiding the sprite, can't mask the
        // next.
        SetUp();
        drawer.invalidate();
        ASSERT_TRUE(frame());
        // A still frame before the change proves that the drawing after it comes from the change
        // itself.
        ASSERT_FALSE(frame());
        change();
        EXPECT_TRUE(frame());
        EXPECT_FALSE(frame());
    }
}

TEST_F(FrameDrawerTest, ATransitionIsDrawnOnEachOfItsFramesAndNoLonger)
{
    ASSERT_TRUE(frame());
    director().replaceScene(Scene::create(), TransitionKind::CrossFade, 0.5f);
    // The change takes effect on the next frame; then 15 frames of fading.
    EXPECT_EQ(framesDrawn(16), 16);
    // One more frame is allowed for the hand-over from the transition to the new scene.
    EXPECT_LE(framesDrawn(30), 1) << "the scene it brought in stands still";
}

}  // namespace
