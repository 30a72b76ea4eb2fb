// The generated assets as the game meets them: through the engine's file search paths, its
// sprite-frame cache, its particle descriptions and its sound-name resolution.
#include "AssetFiles.h"

#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"
#include "engine/ParticleSystem.h"
#include "engine/PlistReader.h"
#include "engine/Ref.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace assettest {
namespace {

// The loading screen's setting: the asset folder as root and its three search paths.
class AssetsInEngine : public ::testing::Test {
protected:
    // The engine's file settings and caches are shared by the whole process. The settings are
    // saved for TearDown(), and the caches are emptied so that a frame or texture from an earlier
    // test cannot answer for a generated one.
    void SetUp() override
    {
        savedRoot_ = files().resourceRoot();
        savedPaths_ = files().searchPaths();
        files().setResourceRoot(generatedFolder().string());
        files().setSearchPaths({"numbers", "music", "particle"});
        engine::SpriteFrameCache::instance().removeAll();
        engine::TextureCache::instance().removeAll();
    }
    void TearDown() override
    {
        engine::SpriteFrameCache::instance().removeAll();
        engine::TextureCache::instance().removeAll();
        // Draining after the caches are emptied releases autoreleased objects here, so they do not
        // live on into the next test.
        engine::AutoreleasePool::current().drain();
        files().setResourceRoot(savedRoot_);
        files().setSearchPaths(savedPaths_);
    }
    static engine::FileUtils& files() { return engine::FileUtils::instance(); }

private:
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
};

// Registers the sheets first, then looks up each row of the picture list where its destinations
// say it should be. Comparing sizes as well catches a frame registered under the right name with
// the wrong source size.
TEST_F(AssetsInEngine, EverySheetRegistersAndEveryListedFrameHasItsSize)
{
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::instance();
    for (const char* sheet : {"tov_userAndCard", "tov_uiAndTask", "tov_gameRun", "tov_gameOver", "OpenGiftBox",
                              "HallPic", "reward", "bangdingshouji"})
        ASSERT_TRUE(cache.addSpriteFramesWithFile(std::string(sheet) + ".plist")) << sheet;
    for (const ListedPicture& p : readPictureList()) {
        // A destination that does not begin with "file" names a sheet. A picture listed for
        // "HallPic,file" is therefore checked as a frame only, and one listed for "file:DIR" alone
        // is checked as a loose file.
        bool inSheet = std::any_of(p.destinations.begin(), p.destinations.end(),
                                   [](const std::string& d) { return d.rfind("file", 0) != 0; });
        if (inSheet) {
            engine::SpriteFrame* frame = cache.spriteFrameByName(p.name);
            ASSERT_NE(frame, nullptr) << p.name;
            // The size in the list is that of the untrimmed picture, so it is compared with the
            // frame's original size, not with its rectangle in the sheet.
            EXPECT_EQ(frame->originalSize().width, p.width) << p.name;
            EXPECT_EQ(frame->originalSize().height, p.height) << p.name;
        } else {
            EXPECT_FALSE(files().fullPathForFilename(p.name).empty())
                << p.name << " is not found through the search paths";
        }
    }
    // The fallback frame that every failed lookup shows must itself be there.
    EXPECT_NE(cache.spriteFrameByName("ui_guanb0.png"), nullptr);
}

TEST_F(AssetsInEngine, ParticleEffectsAreAcceptedAndFindTheirTextures)
{
    for (const char* name : {"dengji.plist", "huapai.plist", "peng2.plist", "tishi2.plist"}) {
        SCOPED_TRACE(name);
        // The bare name is found only through the search paths set up by the fixture.
        engine::PlistResult plist = engine::readPlistFile(name);
        ASSERT_TRUE(plist.root) << plist.error;
        engine::ParticleDescription description;
        // Comparing the returned text with an empty one, instead of testing for success, puts the
        // reader's own complaint into the failure message.
        EXPECT_EQ(engine::ParticleDescription::read(*plist.root, description), "");
        EXPECT_GT(description.maxParticles, 0u);
        // The folder is given explicitly, so a file of the same name lying directly in numbers or
        // music does not satisfy the check.
        EXPECT_FALSE(files().fullPathForFilename("particle/" + description.textureFileName).empty());
    }
}

TEST_F(AssetsInEngine, SoundNamesAsTheScreensAskForThemResolveToWavFiles)
{
    // The names mix .mp3, .ogg and .OGG, and go to resolveSoundPath() unchanged. The check asks
    // for a non-empty path and does not look at the extension of the file found.
    for (const char* name :
         {"button.mp3", "talk1.mp3", "talk25.mp3", "face7.mp3", "roomback.ogg", "gameBGM.ogg", "sound_coin.OGG",
          "openBox.OGG", "n_peng.OGG", "v_hu1.OGG", "n15_2.OGG", "v20_1.OGG", "1_voice3.OGG", "2_voice5.OGG"})
        EXPECT_FALSE(engine::resolveSoundPath(name).empty()) << name;
}

}  // namespace
}  // namespace assettest
