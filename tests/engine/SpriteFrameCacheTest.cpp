/*
 * Checks how the shared sprite frame cache turns a sheet description into named frames, refuses
 * faulty descriptions as a whole and lets frames go again. The frame cache and the texture cache
 * are singletons that live on between tests, so the fixture empties both before and after each
 * one. Tests register a description by file name, then look frames up by name and compare them
 * with the numbers the sheet was written with.
 */
#include "SheetFixture.h"

#include "engine/Log.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace engine;
using enginetest::frameEntry;
using enginetest::sheetDescription;

namespace {

// The sheet member is built before SetUp and destroyed after TearDown, so the asset root points at
// the temporary folder for as long as the caches are in use.
class SpriteFrameCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frames.removeAll();
        TextureCache::instance().removeAll();
    }
    void TearDown() override
    {
        frames.removeAll();
        TextureCache::instance().removeAll();
    }

    enginetest::SheetFixture sheet;
    SpriteFrameCache& frames = SpriteFrameCache::instance();
};

TEST_F(SpriteFrameCacheTest, SheetFramesKeepRectRotationOffsetAndUntrimmedSize)
{
    ASSERT_TRUE(frames.addSpriteFramesWithFile("sheet.plist"));
    Texture* texture = TextureCache::instance().textureForKey("sheet.png");
    ASSERT_NE(texture, nullptr) << "the sheet's picture is loaded into the texture cache";

    SpriteFrame* a = frames.spriteFrameByName("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->texture(), texture);
    EXPECT_EQ(a->rect(), Rect(0, 0, 30, 20));
    EXPECT_FALSE(a->isRotated());
    EXPECT_EQ(a->offset(), Vec2(1, -2));
    EXPECT_EQ(a->originalSize(), Size(32, 26));

    SpriteFrame* b = frames.spriteFrameByName("b.png");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isRotated());
    // The rectangle is measured as the frame lies in the sheet, 20 x 10. The sizes below are
    // upright, so width and height change places and give 10 x 20.
    EXPECT_EQ(b->rect(), Rect(32, 4, 20, 10));
    EXPECT_EQ(b->trimmedSize(), Size(10, 20));
    EXPECT_EQ(b->originalSize(), Size(10, 20));

    EXPECT_EQ(frames.spriteFrameByName("absent.png"), nullptr);
    EXPECT_EQ(frames.nameOfFrame(b), "b.png") << "a frame is read back by its name";
    EXPECT_EQ(frames.nameOfFrame(nullptr), "");
}

TEST_F(SpriteFrameCacheTest, ATextureAlreadyCachedIsUsedAndRegistrationRunsOnAWorker)
{
    Image picture;
    ASSERT_TRUE(picture.initWithImageFile("sheet.png"));
    // The key equals the textureFileName in the description, which is how registration finds this
    // texture instead of loading the picture again.
    Texture* cached = TextureCache::instance().addImage(&picture, "sheet.png");

    std::atomic<bool> done{false};
    std::thread worker([&] {
        // An EXPECT lets the lambda go on after a failure. An ASSERT would return before the flag
        // is set, and the loop on the main thread would never end.
        EXPECT_TRUE(frames.addSpriteFramesWithFile("sheet.plist"));
        done = true;
    });
    while (!done) (void)frames.spriteFrameByName("a.png");  // the main thread keeps looking
    worker.join();

    ASSERT_NE(frames.spriteFrameByName("b.png"), nullptr);
    EXPECT_EQ(frames.spriteFrameByName("b.png")->texture(), cached);
    // A second texture for the same picture would make this 2.
    EXPECT_EQ(TextureCache::instance().size(), 1u);
}

TEST_F(SpriteFrameCacheTest, BadDescriptionsAreRefusedWholeWithALogLine)
{
    const std::string good = frameEntry("good.png", 0, 0, 4, 4, false, 0, 0, 4, 4);
    // Apart from the cut one, each description holds the valid "good.png" beside its fault, so
    // registering frames one by one would leave a frame behind. "wide.png" reaches 40 + 30 = 70 in
    // a picture 64 wide, "neg.png" starts at -1 and "zero.png" has no width. The cut after 120
    // characters falls inside the entry of "good.png".
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"cut.plist", sheetDescription(good, "sheet.png").substr(0, 120)},
        {"notexture.plist", sheetDescription(good, "missing.png")},
        {"outside.plist",
         sheetDescription(good + frameEntry("wide.png", 40, 0, 30, 4, false, 0, 0, 30, 4), "sheet.png")},
        {"negative.plist", sheetDescription(good + frameEntry("neg.png", -1, 0, 4, 4, false, 0, 0, 4, 4), "sheet.png")},
        {"empty.plist", sheetDescription(good + frameEntry("zero.png", 0, 0, 0, 4, false, 0, 0, 4, 4), "sheet.png")},
        {"nokey.plist",
         sheetDescription(good + "<key>half.png</key><dict><key>x</key><integer>0</integer></dict>", "sheet.png")},
        {"nometa.plist", "<plist version=\"1.0\"><dict><key>frames</key><dict>" + good + "</dict></dict></plist>"},
    };
    for (const auto& c : cases) {
        sheet.dir.write(c.name, c.content);
        // A fresh capture for each case, so the count of one belongs to this description alone.
        LogCapture capture;
        EXPECT_FALSE(frames.addSpriteFramesWithFile(c.name)) << c.name;
        EXPECT_EQ(capture.count("refused"), 1u) << c.name;
        EXPECT_EQ(frames.size(), 0u) << c.name << ": nothing of a refused description is registered";
    }
    EXPECT_FALSE(frames.addSpriteFramesWithFile("nothing.plist"));
    // The cast selects the overload that takes a texture. The description itself is valid, so it
    // is the null texture that gets refused.
    EXPECT_FALSE(frames.addSpriteFramesWithFile("sheet.plist", static_cast<Texture*>(nullptr)));
}

TEST_F(SpriteFrameCacheTest, RemovalByNameByFileAndWhenUnused)
{
    ASSERT_TRUE(frames.addSpriteFramesWithFile("sheet.plist"));
    SpriteFrame* a = frames.spriteFrameByName("a.png");
    // The extra reference marks "a.png" as in use. "b.png" is held by the cache alone and goes.
    a->retain();
    frames.removeUnusedSpriteFrames();
    EXPECT_EQ(frames.spriteFrameByName("b.png"), nullptr);
    EXPECT_EQ(frames.spriteFrameByName("a.png"), a);
    // Given back before the removal by name, after which the pointer must not be used.
    a->release();
    frames.removeSpriteFrameByName("a.png");
    frames.removeSpriteFrameByName("a.png");  // twice is harmless
    EXPECT_EQ(frames.size(), 0u);

    ASSERT_TRUE(frames.addSpriteFramesWithFile("sheet.plist"));
    frames.removeSpriteFramesFromFile("sheet.plist");
    EXPECT_EQ(frames.size(), 0u);
}

TEST_F(SpriteFrameCacheTest, StandalonePictureBecomesOneWholeFrame)
{
    SpriteFrame* whole = SpriteFrame::createWithPicture("sheet.png");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->rect(), Rect(0, 0, 64, 32));
    EXPECT_EQ(whole->originalSize(), Size(64, 32));
    EXPECT_EQ(SpriteFrame::createWithPicture("missing.png"), nullptr);
    // Lets go of objects waiting in the pool before TearDown empties the texture cache; the frame
    // must not be touched after this.
    AutoreleasePool::current().drain();
}

}  // namespace
