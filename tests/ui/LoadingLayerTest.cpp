// The loading screen: progress that only grows, the switch to the start screen only once every
// sheet's frames are registered, the sound switch, and the first connection.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "UiFixture.h"
#include "app/LoadingLayer.h"
#include "core/GlobalUnits.h"
#include "core/StoredSettings.h"
#include "engine/SdlRenderer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"
#include "msgDispatch/MsgDispatch.h"
#include "tests/net/Loopback.h"
#include "tests/session/LocalLoginServer.h"
#include "ui/PromptBox.h"
#include "ui/StartLayer.h"

namespace {

// Tests either run a whole load with loadToTheEnd or, to act in the middle of it, call
// beginLoading and later runToTheStartScreen themselves. What became of the first connection is
// read from the dispatcher's state and from the prompts on the start screen.
class LoadingLayerTest : public uitest::UiFixture {
protected:
    // A test's start hooks capture its local variables by reference, and those are gone by now.
    // The hooks are static, so they are cleared here before another loading scene could call them.
    void TearDown() override
    {
        LoadingLayer::setLoginServerStart({});
        uitest::UiFixture::TearDown();
    }

    // A loading scene running its first frame.
    engine::Scene* beginLoading()
    {
        // A fatal assertion cannot be used in a function that returns a value, so a null scene is
        // reported and handed back, and the caller has to check it.
        engine::Scene* loading = LoadingLayer::scene();
        EXPECT_NE(loading, nullptr);
        if (!loading) return nullptr;
        director().replaceScene(loading);
        stepFrames(1);
        EXPECT_EQ(director().getRunningScene(), loading);
        return loading;
    }

    static bool connected() { return EntityMgr::instance()->getMsgDispatch()->loginState() == LOGIN_STATE_LOGIN; }
    // The configuration's connect has begun (on the session worker) or is made.
    static bool asked() { return connected() || EntityMgr::instance()->getMsgDispatch()->isSessionWorkerBusy(); }

    // Runs a loading scene to its end, checking on every frame that the percentage never
    // shrinks and that the start screen comes only after the last sheet.
    void loadToTheEnd()
    {
        // A fatal failure inside a helper leaves just that helper; the wrapper makes it end this
        // function too.
        engine::Scene* loading = nullptr;
        ASSERT_NO_FATAL_FAILURE(loading = beginLoading());
        ASSERT_NO_FATAL_FAILURE(runToTheStartScreen(loading));
    }

    // Steps frames until the loading scene is no longer the running one, then checks the screen
    // that took its place. Expects the scene that beginLoading returned, still running.
    void runToTheStartScreen(engine::Scene* loading)
    {
        ASSERT_NE(loading, nullptr);
        auto* layer = dynamic_cast<LoadingLayer*>(loading->getChildren().at(0));
        ASSERT_NE(layer, nullptr);
        // Kept alive beyond its scene: the text is read once more after the switch, when the
        // director has let the loading scene go.
        layer->retain();

        // stoi stops at the percent sign, so "9%" reads as 9. One frame in, no more than 9 may
        // show.
        int shown = std::stoi(layer->percentageText());
        EXPECT_LE(shown, 9);
        const bool switched = stepUntil(
            [&] {
                // Runs after each step. The value is compared with the one from the step before,
                // and an equal value is allowed.
                const int now = std::stoi(layer->percentageText());
                EXPECT_GE(now, shown) << "the percentage went back";
                shown = now;
                // While the loading scene still runs, the last step must not have been shown yet;
                // once another scene runs, the loading step has to be the final one.
                if (director().getRunningScene() == loading) {
                    EXPECT_LT(layer->lastStepShown(), LoadingLayer::kLoadingDone);
                    return false;
                }
                EXPECT_EQ(LoadingLayer::loadingStep(), LoadingLayer::kLoadingDone);
                return true;
            },
            20000);
        ASSERT_TRUE(switched);
        EXPECT_EQ(layer->percentageText(), "100%");
        layer->release();

        engine::Scene* start = director().getRunningScene();
        ASSERT_EQ(start->getChildrenCount(), 1u);
        EXPECT_NE(dynamic_cast<StartLayer*>(start->getChildren()[0]), nullptr);
        // The last list's frames are there, as are the first's.
        EXPECT_TRUE(engine::SpriteFrameCache::instance().hasFrame("bangdingshoujihao.png"));
        EXPECT_TRUE(engine::SpriteFrameCache::instance().hasFrame("tx_boy0.png"));
    }

    // The connection prompts on the start screen that followed the loading screen.
    static std::size_t connectionPrompts()
    {
        // Needs a running scene with at least one child, since at(0) throws on an empty list.
        engine::Node* start = director().getRunningScene()->getChildren().at(0);
        std::size_t prompts = 0;
        for (engine::Node* child : start->getChildren()) prompts += dynamic_cast<PromptBox*>(child) != nullptr;
        return prompts;
    }
    // Steps frames until a prompt is there; false when the wait runs out first.
    static bool promptShown()
    {
        return stepUntil([] { return connectionPrompts() > 0; });
    }
};

}  // namespace

TEST_F(LoadingLayerTest, CompletesWithoutALoginServerAndAsksNothing)
{
    // A connect that fails must neither hold back the start screen nor leave the dispatcher in a
    // login state.
    pointAtNoServer();
    loadToTheEnd();
    EXPECT_EQ(EntityMgr::instance()->getMsgDispatch()->loginState(), LOGIN_STATE_NONE);
    EXPECT_TRUE(EntityMgr::instance()->m_bSoundOn) << "never set: sound starts on";
}

// The loading screen has no prompt of its own: a login server that is down is told by the
// start screen, whether the connect gave up before the start screen came or after.
TEST_F(LoadingLayerTest, ALoginServerThatIsDownIsToldOnTheStartScreen)
{
    pointAtNoServer();
    loadToTheEnd();
    ASSERT_TRUE(promptShown());

    // Held in an optional so that the port can be closed in the middle of the test, which is what
    // turns the waiting connect into a refused one.
    std::optional<nettest::BlackHole> silent(std::in_place);
    build_settings::overrideLoginServer("127.0.0.1", static_cast<std::uint16_t>(silent->port()));
    loadToTheEnd();
    EXPECT_TRUE(EntityMgr::instance()->getMsgDispatch()->isSessionWorkerBusy())
        << "loading finished while its connect was still waiting";
    // While the connect is undecided, no prompt may show yet.
    stepFrames(5);
    EXPECT_EQ(connectionPrompts(), 0u);
    // The port closes: the connect is refused at its next try.
    silent.reset();
    ASSERT_TRUE(promptShown());
    // A few more frames give a second prompt the time to appear, so the count of 1 means told
    // once.
    stepFrames(5);
    EXPECT_EQ(connectionPrompts(), 1u);
}

TEST_F(LoadingLayerTest, ALoginServerThatDropsTheFirstConnectionIsToldOnTheStartScreen)
{
    nettest::Listener listener;
    build_settings::overrideLoginServer("127.0.0.1", static_cast<std::uint16_t>(listener.port()));
    // Accepts on a thread of its own because this one is busy stepping frames, and closes the
    // connection as soon as it is made.
    std::thread brokenServer([&] { nettest::Peer(listener.accept(5000)).closeNow(); });
    loadToTheEnd();
    // Joined before the listener goes out of scope, since the thread uses it by reference.
    brokenServer.join();
    ASSERT_TRUE(promptShown());
    stepFrames(5);
    EXPECT_EQ(connectionPrompts(), 1u);
}

TEST_F(LoadingLayerTest, AsksTheLoginServerForTheConfiguration)
{
    sessiontest::LocalLoginServer server;
    // These globals outlive a test. Emptied first, they can be filled only by this load's reply,
    // and the wait below can take a first character other than 0 as its arrival.
    std::fill(std::begin(g_GlobalUnits.m_szConfigText), std::end(g_GlobalUnits.m_szConfigText), 0);
    g_GlobalUnits.m_dwConfigValue = 0;
    // Stored before loading starts, because the loading screen carries the setting over into
    // m_bSoundOn. Off is the telling value, as sound starts on when nothing is stored.
    ASSERT_TRUE(stored_settings::setSoundOn(false));
    loadToTheEnd();
    EXPECT_FALSE(EntityMgr::instance()->m_bSoundOn);
    // The reply arrives through the pump while the start screen shows.
    ASSERT_TRUE(stepUntil([] { return g_GlobalUnits.m_szConfigText[0] != 0; }));
    EXPECT_EQ(std::string(g_GlobalUnits.m_szConfigText), server.config().configText);
    EXPECT_EQ(g_GlobalUnits.m_dwConfigValue, server.config().configValue);
    EXPECT_EQ(connectionPrompts(), 0u);
}

TEST_F(LoadingLayerTest, EachSheetIsDecodedIntoTheRenderersOwnMemoryAndNeedsNoUploadWhenDrawn)
{
    pointAtNoServer();
    std::unique_ptr<engine::SdlRenderer> renderer = engine::SdlRenderer::createOffscreen(854, 480);
    ASSERT_NE(renderer, nullptr);
    engine::TextureCache& textures = engine::TextureCache::instance();
    // Has to be set before loading, when the sheets are decoded, and is taken back right after, so
    // the cache does not keep a pointer to this test's renderer.
    textures.setMemorySource(renderer.get());
    loadToTheEnd();
    textures.setMemorySource(nullptr);

    const std::size_t uploads = renderer->uploadCount();
    // Eight sheets, one upload apiece; the same eight are named in the list below.
    EXPECT_EQ(uploads, 8u) << "every sheet lies in the renderer's memory before it is drawn";
    for (const char* sheet : {"tov_userAndCard.png", "tov_uiAndTask.png", "tov_gameRun.png", "tov_gameOver.png",
                              "OpenGiftBox.png", "HallPic.png", "reward.png", "bangdingshouji.png"}) {
        const engine::Texture* texture = textures.textureForKey(sheet);
        ASSERT_NE(texture, nullptr) << sheet;
        EXPECT_TRUE(texture->pixels().empty()) << sheet << ": no second copy of its own";
        EXPECT_GT(texture->decodedBytes(), 0u) << sheet;
    }
    engine::Sprite* boy = engine::Sprite::createWithSpriteFrameName("tx_boy0.png");
    ASSERT_NE(boy, nullptr);
    boy->setPosition(427, 240);
    // The background is black and the face is drawn over the middle of the screen, so any other
    // colour at (427, 240) comes from the face.
    renderer->beginFrame(engine::Color4B(0, 0, 0, 255));
    boy->visit(*renderer);
    renderer->endFrame();
    EXPECT_EQ(renderer->uploadCount(), uploads) << "drawing a sheet's frame uploads nothing";
    EXPECT_NE(renderer->readPixel(427, 240), engine::Color4B(0, 0, 0, 255)) << "the face is drawn";
    // Scenes, and the cached textures with their uploads, go before the renderer does.
    director().reset();
    textures.removeAll();
}

TEST_F(LoadingLayerTest, TheFirstConnectionWaitsForALoginServerStillStartingButNotForOneThatFailed)
{
    sessiontest::LocalLoginServer server;
    // The first hook tells whether the server's start has ended, the second finishes it and tells
    // whether the server is up. The test steers both through these variables and counts the calls
    // of the second.
    bool ended = false;
    bool up = true;
    int finished = 0;
    LoadingLayer::setLoginServerStart({[&] { return ended; },
                                       [&] {
                                           ++finished;
                                           return up;
                                       }});
    // Closes the connection that the block before may have made and clears the login state;
    // otherwise asked() and connected() would be true before the new load did anything.
    auto reset = [&](bool endedAlready, bool serverUp) {
        EntityMgr::instance()->getMsgDispatch()->closeLoginSocket();
        EntityMgr::instance()->getMsgDispatch()->setLoginState(LOGIN_STATE_NONE);
        ended = endedAlready;
        up = serverUp;
        finished = 0;
    };

    {
        SCOPED_TRACE("the start ends while the loading screen shows");
        reset(false, true);
        engine::Scene* loading = beginLoading();
        ASSERT_NE(loading, nullptr);
        // With the start not ended, frames pass without a call to the second hook and without a
        // connect.
        stepFrames(2);
        EXPECT_FALSE(asked()) << "set-up and the frames after it neither waited nor connected";
        EXPECT_EQ(finished, 0);
        ended = true;
        stepFrames(1);
        EXPECT_EQ(finished, 1) << "the first frame that finds the start ended goes on";
        EXPECT_TRUE(asked());
        runToTheStartScreen(loading);
        EXPECT_TRUE(stepUntil(connected));
    }
    {
        SCOPED_TRACE("the start outlasts the decoding: waited for before the start screen");
        // ended stays false for the whole load, so the single call of the second hook comes from
        // the end of loading and not from a frame that found the start ended.
        reset(false, true);
        loadToTheEnd();
        EXPECT_EQ(finished, 1);
        EXPECT_TRUE(stepUntil(connected));
    }
    {
        SCOPED_TRACE("the server could not start: loading still completes and asks nobody");
        // Ended but not up: the second hook is still called once, and its false answer is what
        // keeps the connect from being made.
        reset(true, false);
        loadToTheEnd();
        EXPECT_EQ(finished, 1);
        // Leaves a few frames in which an unwanted connect would begin and show in asked().
        stepFrames(5);
        EXPECT_FALSE(asked());
    }
}
