// The loading screen: progress that only grows, the switch to the start screen only once every
// sheet's frames are registered, the sound switch, and the first connection.
#include <gtest/gtest.h>

#include <string>

#include "UiFixture.h"
#include "app/LoadingLayer.h"
#include "core/GlobalUnits.h"
#include "core/StoredSettings.h"
#include "engine/SpriteFrameCache.h"
#include "msgDispatch/MsgDispatch.h"
#include "tests/session/LocalLoginServer.h"
#include "ui/StartLayer.h"

namespace {

class LoadingLayerTest : public uitest::UiFixture {
protected:
    // Runs a loading scene to its end, checking on every frame that the percentage never
    // shrinks and that the start screen comes only after the last sheet.
    void loadToTheEnd()
    {
        engine::Scene* loading = LoadingLayer::scene();
        ASSERT_NE(loading, nullptr);
        director().replaceScene(loading);
        stepFrames(1);
        ASSERT_EQ(director().getRunningScene(), loading);
        auto* layer = dynamic_cast<LoadingLayer*>(loading->getChildren().at(0));
        ASSERT_NE(layer, nullptr);
        layer->retain();

        int shown = std::stoi(layer->percentageText());
        EXPECT_LE(shown, 9);
        const bool switched = stepUntil(
            [&] {
                const int now = std::stoi(layer->percentageText());
                EXPECT_GE(now, shown) << "the percentage went back";
                shown = now;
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
};

}  // namespace

TEST_F(LoadingLayerTest, CompletesWithoutALoginServerAndAsksNothing)
{
    pointAtNoServer();
    loadToTheEnd();
    EXPECT_EQ(EntityMgr::instance()->getMsgDispatch()->loginState(), LOGIN_STATE_NONE);
    EXPECT_TRUE(EntityMgr::instance()->m_bSoundOn) << "never set: sound starts on";
}

TEST_F(LoadingLayerTest, AsksTheLoginServerForTheConfiguration)
{
    sessiontest::LocalLoginServer server;
    std::fill(std::begin(g_GlobalUnits.m_szConfigText), std::end(g_GlobalUnits.m_szConfigText), 0);
    g_GlobalUnits.m_dwConfigValue = 0;
    ASSERT_TRUE(stored_settings::setSoundOn(false));
    loadToTheEnd();
    EXPECT_FALSE(EntityMgr::instance()->m_bSoundOn);
    // The reply arrives through the pump while the start screen shows.
    ASSERT_TRUE(stepUntil([] { return g_GlobalUnits.m_szConfigText[0] != 0; }));
    EXPECT_EQ(std::string(g_GlobalUnits.m_szConfigText), server.config().configText);
    EXPECT_EQ(g_GlobalUnits.m_dwConfigValue, server.config().configValue);
}
