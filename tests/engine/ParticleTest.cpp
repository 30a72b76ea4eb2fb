/*
 * Takes particle effects from their plist description through emission and ageing to the quads
 * they draw. The fixture points the engine's resource root at a temporary directory holding a
 * small picture, and load() writes a description there before creating a system from it.
 * stepFrames then advances the scene at 30 frames a second, so expected particle counts and
 * lifetimes follow from the number of frames. The resource root and the caches belong to the whole
 * process, so what a test changes there has to be put back.
 */
#include "RenderRecorder.h"
#include "SceneFixture.h"
#include "tests/support/TempDir.h"

#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"

#include <gtest/gtest.h>

#include <map>

using namespace engine;

namespace {

// Builds a complete description and applies the overrides to it. An override is the whole value
// element, tags included, so a test can give a key the wrong type as well as a wrong number.
std::string description(std::map<std::string, std::string> overrides = {})
{
    // The frame counts in the tests rest on these values: 10 particles a second for 1 second, each
    // living exactly 2 seconds because the lifespan has no variance.
    std::map<std::string, std::string> values = {
        {"maxParticles", "<integer>50</integer>"},
        {"duration", "<real>1</real>"},
        {"emissionRate", "<real>10</real>"},
        {"particleLifespan", "<real>2</real>"},
        {"particleLifespanVariance", "<real>0</real>"},
        {"angle", "<real>90</real>"},
        {"angleVariance", "<real>10</real>"},
        {"speed", "<real>30</real>"},
        {"speedVariance", "<real>5</real>"},
        {"gravityx", "<real>0</real>"},
        {"gravityy", "<real>-10</real>"},
        {"sourcePositionVariancex", "<real>4</real>"},
        {"sourcePositionVariancey", "<real>0</real>"},
        {"startParticleSize", "<real>8</real>"},
        {"startParticleSizeVariance", "<real>2</real>"},
        {"finishParticleSize", "<real>0</real>"},
        {"startColorRed", "<real>1</real>"},
        {"startColorGreen", "<real>0.5</real>"},
        {"startColorBlue", "<real>0</real>"},
        {"startColorAlpha", "<real>1</real>"},
        {"finishColorRed", "<real>1</real>"},
        {"finishColorGreen", "<real>0</real>"},
        {"finishColorBlue", "<real>0</real>"},
        {"finishColorAlpha", "<real>0</real>"},
        {"textureFileName", "<string>spark.png</string>"},
    };
    for (auto& [key, value] : overrides) {
        // An empty override leaves the key out altogether; a key that is not among the defaults is
        // added.
        if (value.empty())
            values.erase(key);
        else
            values[key] = value;
    }
    std::string text = "<plist version=\"1.0\"><dict>";
    for (const auto& [key, value] : values) text += "<key>" + key + "</key>" + value;
    return text + "</dict></plist>";
}

class ParticleTest : public enginetest::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        m_savedRoot = FileUtils::instance().resourceRoot();
        FileUtils::instance().setResourceRoot(assets.path());
        Image spark;
        spark.initWithRGBA(4, 4, std::vector<unsigned char>(64, 255));
        spark.saveToPNG(assets.file("spark.png"));
    }
    void TearDown() override
    {
        SceneFixture::TearDown();
        // The cache outlives the test, so textures loaded from this temporary directory are
        // dropped before the old root returns.
        TextureCache::instance().removeAll();
        FileUtils::instance().setResourceRoot(m_savedRoot);
    }
    // Overwrites the same file on each call, so a system has to be created before the next
    // description is written. Gives null when the description is refused.
    ParticleSystem* load(const std::map<std::string, std::string>& overrides = {})
    {
        assets.write("effect.plist", description(overrides));
        return ParticleSystem::create("effect.plist");
    }

    supporttest::TempDir assets;
    std::string m_savedRoot;
};

TEST_F(ParticleTest, EmitsAtItsRateForItsDurationThenRemovesItself)
{
    ParticleSystem* system = load();
    ASSERT_NE(system, nullptr);
    system->setAutoRemoveOnFinish(true);
    system->setPosition(400, 200);
    scene->addChild(system);

    stepFrames(15);  // half a second at 10 a second
    EXPECT_NEAR(static_cast<double>(system->getParticleCount()), 5.0, 1.0);
    stepFrames(15);
    EXPECT_NEAR(static_cast<double>(system->getParticleCount()), 10.0, 1.0);
    EXPECT_FALSE(system->isActive()) << "the one-second duration is over";
    const std::size_t emitted = system->getParticleCount();

    stepFrames(30);  // no more emission; the first particles live two seconds
    EXPECT_EQ(system->getParticleCount(), emitted);
    EXPECT_EQ(system->getParent(), scene);
    // 91 frames have now passed, just over 3 seconds: the last particle was emitted by 1 second
    // and lived for 2. The system itself may be destroyed by then, so the check asks the scene and
    // not the pointer.
    stepFrames(31);
    EXPECT_EQ(scene->getChildrenCount(), 0u) << "finished and empty: gone from its parent";
}

TEST_F(ParticleTest, SameSeedSameParticlesAndParticlesMoveUnderGravity)
{
    ParticleSystem* a = load();
    ParticleSystem* b = load();
    scene->addChild(a);
    scene->addChild(b);
    stepFrames(20);
    ASSERT_EQ(a->getParticleCount(), b->getParticleCount());
    ASSERT_GT(a->getParticleCount(), 0u);
    for (std::size_t i = 0; i < a->getParticleCount(); ++i) {
        EXPECT_EQ(a->particles()[i].position, b->particles()[i].position);
        EXPECT_EQ(a->particles()[i].size, b->particles()[i].size);
    }
    const ParticleSystem::Particle& first = a->particles()[0];
    EXPECT_GT(first.position.y, 0) << "launched upwards";
    // 35 is the greatest launch speed, 30 plus the variance of 5.
    EXPECT_LT(first.velocity.y, 35) << "gravity slows it";
    EXPECT_LT(first.color[3], 1) << "fading towards the finish colour";

    b->setSeed(7);
    b->resetSystem();
    // 5 frames are a sixth of a second, enough at 10 a second for the one particle read below.
    stepFrames(5);
    EXPECT_NE(b->particles()[0].position, a->particles()[a->getParticleCount() - 1].position);
}

TEST_F(ParticleTest, StopAndRestartAndCapAtMaxParticles)
{
    // At 10 a second the 30 frames below would give 10 particles, so a count of 3 can only come
    // from the cap.
    ParticleSystem* system = load({{"duration", "<real>-1</real>"}, {"maxParticles", "<integer>3</integer>"}});
    scene->addChild(system);
    stepFrames(30);
    EXPECT_EQ(system->getParticleCount(), 3u);
    EXPECT_TRUE(system->isActive()) << "a duration of -1 emits for ever";

    system->stopSystem();
    // 70 frames are 2.33 seconds, longer than the 2 second lifespan, so even particles emitted
    // just before the stop have died.
    stepFrames(70);
    EXPECT_EQ(system->getParticleCount(), 0u);
    EXPECT_EQ(system->getParent(), scene) << "auto-remove is off unless asked for";

    system->resetSystem();
    stepFrames(6);
    EXPECT_GT(system->getParticleCount(), 0u);
}

TEST_F(ParticleTest, FreeParticlesStayWhereEmittedAndDrawAdditively)
{
    ParticleSystem* system = load({{"speed", "<real>0</real>"},
                                   {"speedVariance", "<real>0</real>"},
                                   {"gravityy", "<real>0</real>"},
                                   {"sourcePositionVariancex", "<real>0</real>"}});
    system->setPosition(100, 100);
    scene->addChild(system);
    stepFrames(4);
    ASSERT_GT(system->getParticleCount(), 0u);
    // Moving the system after emission tells the two behaviours apart: particles tied to it would
    // be drawn around 300, free ones stay at 100.
    system->setPosition(300, 300);
    enginetest::RenderRecorder recorder;
    scene->visit(recorder);
    ASSERT_FALSE(recorder.quads.empty());
    const TexturedQuad& quad = recorder.quads[0];
    EXPECT_EQ(quad.blend, BlendMode::Additive);
    const Rect placed = enginetest::RenderRecorder::placed(quad);
    EXPECT_NEAR(placed.getMidX(), 100, 0.01);
    EXPECT_NEAR(placed.getMidY(), 100, 0.01);
}

TEST_F(ParticleTest, ThePictureIsLookedForBesideTheDescriptionFirstThenThroughTheUsualSearch)
{
    ASSERT_TRUE(FileUtils::createDirectories(assets.file("fx/deep")));
    // Told apart by their widths.
    auto picture = [&](const std::string& name, int side) {
        Image image;
        ASSERT_TRUE(image.initWithRGBA(side, side, std::vector<unsigned char>(side * side * 4, 255)));
        ASSERT_TRUE(image.saveToPNG(assets.file(name)));
    };
    picture("dot.png", 6);
    picture("fx/dot.png", 8);
    picture("fx/deep/ring.png", 12);
    auto* starTexture = new Texture();
    ASSERT_TRUE(starTexture->initWithRGBA(10, 10, std::vector<unsigned char>(400, 255)));
    SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::createWithTexture(starTexture), "star.png");
    // Drops the reference held since new; from here on the cached frame has to keep the texture
    // alive.
    starTexture->release();

    const struct {
        const char* plist;
        const char* texture;
        int width;  // 0: no picture, drawn as squares
    } cases[] = {
        {"fx/glow.plist", "dot.png", 8},  // beside wins over the root's picture
        {"glow.plist", "dot.png", 6},  // no folder: the root
        {"fx/other.plist", "spark.png", 4},  // nothing beside: the search paths
        {"fx/stars.plist", "star.png", 10},  // nothing beside: a sprite frame
        {"fx/rings.plist", "deep/ring.png", 12},  // a folder below the description's
        {"fx/dots.plist", "../dot.png", 0},  // climbing out is refused both ways
        {"fx/none.plist", "absent.png", 0},
    };
    for (const auto& c : cases) {
        assets.write(c.plist, description({{"textureFileName", std::string("<string>") + c.texture + "</string>"}}));
        ParticleSystem* system = ParticleSystem::create(c.plist);
        ASSERT_NE(system, nullptr) << c.plist;
        const SpriteFrame* frame = system->getFrame();
        // A picture that cannot be found is no failure: the system is still created, and its null
        // frame counts here as width 0.
        EXPECT_EQ(frame ? frame->texture()->pixelsWide() : 0, c.width) << c.plist << " naming " << c.texture;
    }
    // The sprite frame cache is shared as well and this fixture's TearDown does not empty it, so
    // the frame would stay for later tests.
    SpriteFrameCache::instance().removeSpriteFrameByName("star.png");
}

TEST_F(ParticleTest, BadDescriptionsAreRefusedWithALogLine)
{
    // Each entry spoils one key of the default description. A duration of -5 is refused although
    // -1 is accepted as endless.
    const std::vector<std::map<std::string, std::string>> bad = {
        {{"maxParticles", ""}},
        {{"maxParticles", "<integer>0</integer>"}},
        {{"maxParticles", "<integer>100000000</integer>"}},
        {{"emissionRate", "<string>fast</string>"}},
        {{"particleLifespan", "<real>-1</real>"}},
        {{"startColorRed", "<real>2</real>"}},
        {{"textureFileName", ""}},
        {{"duration", "<real>-5</real>"}},
    };
    for (const auto& overrides : bad) {
        // A fresh capture for each case, so a count of one means exactly one line for this refusal
        // and none carried over.
        LogCapture capture;
        EXPECT_EQ(load(overrides), nullptr) << overrides.begin()->first;
        EXPECT_EQ(capture.count("refused"), 1u) << overrides.begin()->first;
    }
    LogCapture capture;
    EXPECT_EQ(ParticleSystem::create("missing.plist"), nullptr);
    assets.write("broken.plist", "<plist><dict><key>maxParticles</key>");
    EXPECT_EQ(ParticleSystem::create("broken.plist"), nullptr);
    EXPECT_EQ(capture.count("refused"), 2u);
}

}  // namespace
