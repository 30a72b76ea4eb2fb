/*
 * Draws small one-colour pictures through an offscreen renderer and reads a pixel back, to check
 * how textures, their cache and the renderer share pixel memory. The fixture points the
 * process-wide file and cache singletons at a temporary directory; the tests save PNG files there,
 * make textures of them, draw them and then lose the uploads through reloadAll(). uploadCount()
 * tells what the renderer holds, pixels() what a texture still keeps. A texture is uploaded when
 * it is drawn, except where the picture was decoded into memory lent by the renderer.
 */
#include "tests/support/TempDir.h"

#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/SdlRenderer.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"
#include "engine/TextureMemory.h"

#include <gtest/gtest.h>

#include <thread>

using namespace engine;
using supporttest::TempDir;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 36;

// A 4 x 4 picture of one colour; 4 pixels across because the software renderer samples
// pictures of two pixels or fewer wrongly.
Image& plain(Image& image, unsigned char red, unsigned char green, unsigned char blue, int side = 4)
{
    // The image passed in is also returned, so that a call can be chained into saveToPNG() or have
    // its address taken for addImage().
    std::vector<unsigned char> pixels;
    for (int i = 0; i < side * side; ++i) pixels.insert(pixels.end(), {red, green, blue, 255});
    image.initWithRGBA(side, side, pixels);
    return image;
}

class TextureUploadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The resource root and the cache outlive a test, so the old root is kept for TearDown and
        // the cache is emptied before anything is loaded from the new one.
        m_savedRoot = FileUtils::instance().resourceRoot();
        FileUtils::instance().setResourceRoot(assets.path());
        cache.removeAll();
        renderer = SdlRenderer::createOffscreen(kWidth, kHeight);
        ASSERT_NE(renderer, nullptr);
    }
    void TearDown() override
    {
        // Textures go first, while the renderer that holds their uploads still exists.
        cache.removeAll();
        renderer.reset();
        FileUtils::instance().setResourceRoot(m_savedRoot);
    }

    void savePicture(const std::string& name, unsigned char red, unsigned char green, unsigned char blue, int side = 4)
    {
        Image image;
        // A failing ASSERT_TRUE leaves this helper only: the calling test is marked as failed but
        // runs on.
        ASSERT_TRUE(plain(image, red, green, blue, side).saveToPNG(assets.file(name)));
    }

    // Draws `texture` over the whole frame and says what colour the middle came out.
    Color4B drawn(const Texture* texture)
    {
        TexturedQuad quad;
        quad.texture = texture;
        quad.sourceRect =
            Rect(0, 0, static_cast<float>(texture->pixelsWide()), static_cast<float>(texture->pixelsHigh()));
        // The size is in design points, not frame pixels: 854 x 480 fills the 64 x 36 frame, so
        // the pixel read at (32, 18) lies far from the quad's edges.
        quad.size = Size(854, 480);
        quad.transform = AffineTransform::identity();
        // Black is what reads back when nothing is drawn; the test of pictures that cannot come
        // back depends on it.
        renderer->beginFrame(Color4B(0, 0, 0, 255));
        renderer->drawQuad(quad);
        renderer->endFrame();
        return renderer->readPixel(kWidth / 2, kHeight / 2);
    }

    TempDir assets;
    TextureCache& cache = TextureCache::instance();
    std::unique_ptr<SdlRenderer> renderer;
    std::string m_savedRoot;
};

void expectColour(const Color4B& actual, unsigned char red, unsigned char green, unsigned char blue)
{
    // Up to 2 steps either way are accepted, so 198 to 202 pass for 200. Alpha is not compared.
    EXPECT_NEAR(actual.r, red, 2);
    EXPECT_NEAR(actual.g, green, 2);
    EXPECT_NEAR(actual.b, blue, 2);
}

TEST_F(TextureUploadTest, OnlyPixelsThatCanBeDecodedAgainAreDroppedAfterUpload)
{
    savePicture("cards.png", 0, 200, 0);
    savePicture("sheet.png", 200, 200, 0);
    // Handed to the cache twice below under different keys: the same pixels are dropped under the
    // name of their file and kept under a key that names none.
    Image decodedElsewhere;
    ASSERT_TRUE(decodedElsewhere.initWithImageFile("sheet.png"));
    Image raw;
    plain(raw, 0, 0, 200);
    auto* unregistered = new Texture();
    ASSERT_TRUE(unregistered->initWithImage(raw));

    // The textures are made while the table is built, so a later case has already been through the
    // reloads of the earlier ones before its own first draw.
    const struct {
        const char* what;
        Texture* texture;
        bool dropped;
    } cases[] = {
        {"decoded by the cache", cache.addImage("cards.png"), true},
        {"decoded elsewhere, keyed by its file name", cache.addImage(&decodedElsewhere, "sheet.png"), true},
        {"decoded elsewhere, keyed by no file", cache.addImage(&decodedElsewhere, "sheet copy"), false},
        {"raw pixels under a made-up key", cache.addImage(&raw, "rendered line"), false},
        {"raw pixels outside the cache", unregistered, false},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.texture, nullptr) << c.what;
        const Color4B first = drawn(c.texture);
        // Checked after a draw, because it is the upload that lets a texture drop its pixels.
        EXPECT_EQ(c.texture->pixels().empty(), c.dropped) << c.what;
        EXPECT_EQ(c.texture->decodedBytes(), 4u * 4u * 4u) << c.what << ": its size is still known";
        // The colour seen before the reload is the measure for the one after it: dropped pixels
        // have to be decoded again, kept ones are still at hand.
        cache.reloadAll();
        expectColour(drawn(c.texture), first.r, first.g, first.b);
    }
    // Made with new and never given to the cache, so the test's own reference has to be released
    // here.
    unregistered->release();
}

TEST_F(TextureUploadTest, APictureDecodedIntoLentMemoryIsDrawnFromItAsItStandsAndComesBackFromItsFile)
{
    savePicture("sheet.png", 0, 0, 200);
    std::unique_ptr<TextureMemory> memory = renderer->lendTextureMemory(4, 4);
    ASSERT_NE(memory, nullptr) << "the software renderer lends its textures' memory";
    // Memory that is merely lent does not count as an upload; it does once the cache has adopted
    // the picture.
    EXPECT_EQ(renderer->uploadCount(), 0u);
    // Taken before the memory moves into the image. Moving the unique_ptr changes the owner, not
    // the object it points to.
    const unsigned char* rows = memory->rows();

    auto* image = new Image();
    image->lendMemory(std::move(memory));
    bool decoded = false;
    std::thread worker([&] { decoded = image->initWithImageFile("sheet.png"); });
    // join() puts the worker's writes to `decoded` and to the lent rows before the reads below, so
    // neither needs a lock.
    worker.join();
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(image->pixels().empty()) << "no copy of its own";
    EXPECT_EQ(rows[2], 200) << "the first pixel's blue lies in the renderer's memory";

    Texture* texture = cache.adoptImage(*image, "sheet.png");
    image->release();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(renderer->uploadCount(), 1u) << "uploaded before it is ever drawn";
    EXPECT_TRUE(texture->pixels().empty());
    EXPECT_FALSE(texture->isOpaque()) << "a PNG with an alpha channel";
    expectColour(drawn(texture), 0, 0, 200);
    EXPECT_EQ(renderer->uploadCount(), 1u) << "drawing uploads nothing more";

    cache.reloadAll();
    EXPECT_EQ(renderer->uploadCount(), 0u);
    expectColour(drawn(texture), 0, 0, 200);
    EXPECT_TRUE(texture->pixels().empty()) << "decoded from the file straight into the new upload";
}

TEST_F(TextureUploadTest, LentMemoryThatIsNotUsedGoesBackAndOutlivingItsRendererIsRefused)
{
    savePicture("small.png", 200, 0, 0);
    {
        Image image;
        image.lendMemory(renderer->lendTextureMemory(8, 8));
        // The size has to match, not merely be large enough. The refused image holds no picture,
        // so there is nothing to adopt and the cache gains no entry.
        EXPECT_FALSE(image.initWithImageFile("small.png")) << "a 4 x 4 file does not fit 8 x 8 memory";
        EXPECT_FALSE(image.hasPicture());
        EXPECT_EQ(cache.adoptImage(image, "small.png"), nullptr);
        EXPECT_EQ(cache.size(), 0u);
    }
    {
        Image image;
        image.lendMemory(renderer->lendTextureMemory(4, 4));
    }
    // What is given back goes with it (the sanitizer's leak check would see it otherwise).
    EXPECT_EQ(renderer->uploadCount(), 0u);

    std::unique_ptr<TextureMemory> orphan = renderer->lendTextureMemory(4, 4);
    // The new renderer is made before the assignment destroys the old one. A renderer therefore
    // exists when the image decodes, but not the one that lent the memory.
    renderer = SdlRenderer::createOffscreen(kWidth, kHeight);
    Image image;
    image.lendMemory(std::move(orphan));
    EXPECT_FALSE(image.initWithImageFile("small.png")) << "its memory went with the renderer";
    EXPECT_EQ(cache.adoptImage(image, "small.png"), nullptr);
}

TEST_F(TextureUploadTest, SurfaceLossesNeitherLeakNorDuplicateUploadsAndDroppedPixelsComeBack)
{
    savePicture("table.png", 200, 0, 0);
    Image raw;
    Texture* fromFile = cache.addImage("table.png");
    Texture* fromPixels = cache.addImage(&plain(raw, 0, 0, 200), "label line");
    ASSERT_NE(fromFile, nullptr);
    ASSERT_NE(fromPixels, nullptr);
    // Drawing is what brings the uploads back after a reload, so both textures are drawn before
    // uploads are counted.
    auto drawBoth = [&] {
        expectColour(drawn(fromFile), 200, 0, 0);
        expectColour(drawn(fromPixels), 0, 0, 200);
    };
    drawBoth();
    ASSERT_EQ(renderer->uploadCount(), 2u);

    // The host's hook may run while the same renderer lives on...
    for (int reset = 0; reset < 5; ++reset) {
        cache.reloadAll();
        EXPECT_EQ(renderer->uploadCount(), 0u);
        drawBoth();
        // An upload left over from an earlier round would push the count above the cache's two
        // textures.
        EXPECT_EQ(renderer->uploadCount(), cache.size()) << "reset " << reset;
        EXPECT_TRUE(fromFile->pixels().empty());
    }
    // ...or after the renderer was made anew (the sanitizer's leak check sees lost records).
    for (int reset = 0; reset < 5; ++reset) {
        // The old renderer dies here while both textures live on; reloadAll() follows before
        // anything is drawn with the new one.
        renderer = SdlRenderer::createOffscreen(kWidth, kHeight);
        ASSERT_NE(renderer, nullptr);
        cache.reloadAll();
        drawBoth();
        EXPECT_EQ(renderer->uploadCount(), cache.size()) << "new renderer " << reset;
    }
    cache.removeTextureForKey("label line");
    EXPECT_EQ(renderer->uploadCount(), 1u) << "a texture that dies frees its upload";
}

TEST_F(TextureUploadTest, APictureThatCannotComeBackIsNoLongerDrawnAndNothingBreaks)
{
    const struct {
        const char* what;
        bool replaceWithOtherSize;
    } cases[] = {
        {"file removed", false},
        {"file now another size", true},
    };
    for (const auto& c : cases) {
        savePicture("gone.png", 200, 0, 0);
        Texture* texture = cache.addImage("gone.png");
        ASSERT_NE(texture, nullptr) << c.what;
        expectColour(drawn(texture), 200, 0, 0);
        ASSERT_EQ(std::remove(assets.file("gone.png").c_str()), 0);
        // Green 8 x 8 in place of red 4 x 4: black in the next draw shows that neither the old
        // picture nor the new file is used.
        if (c.replaceWithOtherSize) savePicture("gone.png", 0, 200, 0, 8);
        cache.reloadAll();
        expectColour(drawn(texture), 0, 0, 0);
        // The second draw shows that a failed decode leaves the texture in a state that can be
        // drawn again with the same result.
        expectColour(drawn(texture), 0, 0, 0);
        EXPECT_EQ(renderer->uploadCount(), 0u) << c.what;
        EXPECT_EQ(texture->pixelsWide(), 4) << c.what << ": frames cut from it stay valid";
        // The next case loads the same key and must not meet this texture there.
        cache.removeAll();
    }
}

}  // namespace
