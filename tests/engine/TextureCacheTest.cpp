/*
 * Checks the way from picture files or raw RGBA bytes through Image into the shared texture cache,
 * and how textures leave it again. Each test makes its own small pictures, with a temporary folder
 * as the asset root, so the expected bytes are known. The cache holds one texture for each key
 * together with a reference to it. Pointers, reference counts and live counts show whether a
 * texture was shared, copied or freed.
 */
#include "tests/support/TempDir.h"

#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <thread>

using namespace engine;
using supporttest::TempDir;

namespace {

// A 3 x 2 picture whose pixels say where they are: red = x * 80, green = y * 100.
Image& gradient(Image& image)
{
    // Four bytes a pixel, row by row, so pixel (x, y) starts at byte (y * 3 + x) * 4.
    std::vector<unsigned char> pixels;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            pixels.insert(pixels.end(),
                          {static_cast<unsigned char>(x * 80), static_cast<unsigned char>(y * 100), 7, 255});
    image.initWithRGBA(3, 2, pixels);
    return image;
}

class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The asset root belongs to the whole process. TearDown puts it back, or later tests would
        // look in a folder that has been removed.
        m_savedRoot = FileUtils::instance().resourceRoot();
        FileUtils::instance().setResourceRoot(assets.path());
        cache.removeAll();
    }
    void TearDown() override
    {
        cache.removeAll();
        FileUtils::instance().setResourceRoot(m_savedRoot);
    }

    TempDir assets;
    TextureCache& cache = TextureCache::instance();
    std::string m_savedRoot;
};

TEST_F(TextureCacheTest, PngRoundTripKeepsEveryPixelAndDecodesOnAWorker)
{
    Image source;
    ASSERT_TRUE(gradient(source).saveToPNG(assets.file("g.png")));

    Image decoded;
    std::thread worker([&] { EXPECT_TRUE(decoded.initWithImageFile("g.png")); });
    // The join has to come before the checks, since the worker writes into this thread's image.
    worker.join();
    EXPECT_EQ(decoded.width(), 3);
    EXPECT_EQ(decoded.height(), 2);
    // PNG loses nothing, so the bytes must match exactly; the JPEG test below needs a tolerance.
    EXPECT_EQ(decoded.pixels(), source.pixels());
}

TEST_F(TextureCacheTest, ConcurrentLoadsOfOneFileShareOneTexture)
{
    Image source;
    ASSERT_TRUE(gradient(source).saveToPNG(assets.file("g.png")));
    Texture* seen[4] = {};
    std::vector<std::thread> loaders;
    // Capturing the reference binds to the array element and not to the loop variable, so each
    // thread writes its own slot and needs no lock.
    for (Texture*& slot : seen) loaders.emplace_back([&slot, this] { slot = cache.addImage("g.png"); });
    for (auto& loader : loaders) loader.join();
    for (Texture* texture : seen) EXPECT_EQ(texture, cache.textureForKey("g.png"));
    EXPECT_EQ(cache.size(), 1u);
    // The cache's own reference is the only one, so loads that found the texture already there
    // added none.
    EXPECT_EQ(seen[0]->referenceCount(), 1u);
}

TEST_F(TextureCacheTest, JpegDecodesToRgba)
{
    // This format puts the bytes in the order red, green, blue, alpha on any machine.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 4, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 40, 40, 255));
    ASSERT_EQ(IMG_SaveJPG(surface, assets.file("red.jpg").c_str(), 95), 0);
    SDL_FreeSurface(surface);

    Image image;
    ASSERT_TRUE(image.initWithImageFile("red.jpg"));
    ASSERT_EQ(image.pixels().size(), 8u * 4u * 4u);
    // JPEG is lossy, so colours may drift a little. It stores no alpha, and the decoder has to
    // fill in 255.
    EXPECT_NEAR(image.pixels()[0], 200, 8);
    EXPECT_NEAR(image.pixels()[1], 40, 8);
    EXPECT_EQ(image.pixels()[3], 255);
}

TEST_F(TextureCacheTest, BadPicturesAreRefusedAsReturnValues)
{
    // Starts like a PNG file so that the name and the first bytes look right, but no picture
    // follows.
    assets.write("junk.png", "\x89PNG but not really");
    LogCapture capture;
    Image image;
    EXPECT_FALSE(image.initWithImageFile("junk.png"));
    EXPECT_FALSE(image.initWithImageFile("absent.png"));
    EXPECT_FALSE(image.initWithImageData(nullptr, 0));
    // 2 x 2 pixels need 2 * 2 * 4 = 16 bytes, and 15 are one too few.
    EXPECT_FALSE(image.initWithRGBA(2, 2, std::vector<unsigned char>(15)));
    EXPECT_EQ(cache.addImage("junk.png"), nullptr);
    // None of the loads above succeeded, so the image still has no pixels to make a texture from.
    EXPECT_EQ(cache.addImage(&image, "empty"), nullptr);
    EXPECT_EQ(cache.adoptImage(image, "empty"), nullptr);
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_GE(capture.count("junk.png"), 1u);
}

TEST_F(TextureCacheTest, AnAdoptedImageGivesItsPixelsOverInsteadOfBeingCopied)
{
    Image image;
    gradient(image);
    // A copy for comparison, as adopting empties the image. The address below is kept to tell a
    // move from a copy.
    const std::vector<unsigned char> expected = image.pixels();
    const unsigned char* held = image.pixels().data();
    Texture* texture = cache.adoptImage(image, "sheet.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(cache.textureForKey("sheet.png"), texture);
    EXPECT_EQ(texture->pixels(), expected);
    EXPECT_EQ(texture->pixels().data(), held) << "the very same memory, not a copy";
    EXPECT_TRUE(image.pixels().empty());
}

TEST_F(TextureCacheTest, DecodedImageIsCachedUnderItsKeyAndOutlivesTheImage)
{
    // Counted from a starting value, because the counter covers the whole process.
    const std::size_t liveBefore = Texture::liveCount();
    Texture* texture = nullptr;
    {
        auto* image = new Image();
        gradient(*image);
        texture = cache.addImage(image, "sheet.png");
        // Drops the only reference to the image, so the checks below would fail if the texture
        // still leaned on it.
        image->release();
    }
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(cache.textureForKey("sheet.png"), texture);
    EXPECT_EQ(texture->pixelsWide(), 3);
    EXPECT_EQ(texture->pixelsHigh(), 2);
    EXPECT_EQ(texture->pixels()[4], 80);  // red of pixel (1, 0)
    // No file of this name exists in the folder, so only a lookup by key can succeed here.
    EXPECT_EQ(cache.addImage("sheet.png"), texture) << "a cached key is not decoded again";
    EXPECT_EQ(Texture::liveCount(), liveBefore + 1);

    texture->retain();
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.textureForKey("sheet.png"), texture);
    texture->release();
    // With the test's reference gone this destroys the texture, and the pointer must not be used
    // again.
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.textureForKey("sheet.png"), nullptr);
    EXPECT_EQ(Texture::liveCount(), liveBefore);
}

TEST_F(TextureCacheTest, SurfaceLossReleasesEachHandleOnceAndRemovalReleasesIt)
{
    Image image;
    Texture* a = cache.addImage(&gradient(image), "a");
    // The same image serves a second key, since addImage leaves its pixels in place, unlike
    // adoptImage.
    Texture* b = cache.addImage(&image, "b");
    int released = 0;
    // The handle is just an address that is not null; the function given with it counts how often
    // it is released.
    a->setBackendHandle(&released, [&](void*) { ++released; });
    b->setBackendHandle(&released, [&](void*) { ++released; });

    cache.reloadAll();
    EXPECT_EQ(a->backendHandle(), nullptr);
    EXPECT_EQ(released, 2) << "the handles' records are freed, not dropped";
    cache.reloadAll();
    EXPECT_EQ(released, 2) << "a released handle is not released again";

    // After the loss a texture can take a new handle, and removing the texture from the cache
    // releases that one as well: 2 + 1 = 3.
    b->setBackendHandle(&released, [&](void*) { ++released; });
    cache.removeTextureForKey("b");
    EXPECT_EQ(released, 3);
}

}  // namespace
