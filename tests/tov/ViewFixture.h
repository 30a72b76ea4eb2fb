#pragma once
// A table view on its own: a bare running scene on a reset director at 30 frames a second,
// with every sheet the table draws from, the folders of its sounds and effects, the stored
// settings in a private folder, the entities (the sound switch, the level tables) and an empty
// audio record. The test makes the record the view reads, steps the clock and injects touches.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/EntityFactory.h"
#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/MainThreadQueue.h"
#include "engine/Scene.h"
#include "engine/SpriteFrameCache.h"
#include "engine/UserSettings.h"
#include "tests/support/TempDir.h"
#include "tov/SceneData.h"

namespace tovtest {

constexpr float kFrame = 1.0f / 30;

// The table's sheets and the folders of its sounds and effects, once per program.
inline bool registerTableAssets()
{
    static const bool registered = [] {
        engine::FileUtils& files = engine::FileUtils::instance();
        for (const char* folder : {"numbers", "music", "particle"}) files.addSearchPath(folder);
        engine::SpriteFrameCache& cache = engine::SpriteFrameCache::instance();
        bool all = true;
        for (const char* sheet : {"tov_userAndCard.plist", "tov_uiAndTask.plist", "tov_gameRun.plist",
                                  "tov_gameOver.plist", "OpenGiftBox.plist"})
            all = cache.addSpriteFramesWithFile(sheet) && all;
        return all;
    }();
    return registered;
}

class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::recordMainThread();
        director().reset();
        director().setAnimationInterval(kFrame);
        engine::MainThreadQueue::instance().attachToDirector();
        ASSERT_TRUE(engine::UserSettings::instance().open(m_settingsDir.path()));
        ASSERT_TRUE(registerTableAssets());
        EntityMgr& entities = *EntityMgr::instance();
        entities.clear();
        installEntityFactory();
        ASSERT_TRUE(entities.init());
        entities.m_bSoundOn = true;
        g_GlobalUnits.m_bGiftBoxPending = false;
        g_GlobalUnits.m_nLevelNoticeKind = 0;
        auto player = std::make_unique<tagGlobalUserData>();
        player->lGold = 20000;
        g_GlobalUnits.setGolbalUserData(player.release());
        audio().clearRecord();
        m_pScene = engine::Scene::create();
        director().runWithScene(m_pScene);
    }
    void TearDown() override
    {
        director().reset();
        EntityMgr::instance()->clear();
        engine::AudioEngine::instance().stopBackgroundMusic(true);
        g_GlobalUnits.m_bGiftBoxPending = false;
        g_GlobalUnits.m_nLevelNoticeKind = 0;
        g_GlobalUnits.setGolbalUserData(nullptr);
    }

    static engine::Director& director() { return engine::Director::instance(); }
    static engine::AudioEngine& audio() { return engine::AudioEngine::instance(); }
    static void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) director().step(kFrame);
    }
    static void stepSeconds(double seconds) { step(static_cast<int>(std::lround(seconds * 30))); }
    // Seconds of game time since the director was reset.
    static double now() { return director().getTotalTime(); }

    // The effects played, by name, in order.
    static std::vector<std::string> effects()
    {
        std::vector<std::string> names;
        for (const engine::AudioCall& call : audio().callsOf("playEffect")) names.push_back(call.name);
        return names;
    }

    static void touch(const char* phase, const engine::Vec2& at)
    {
        const engine::Vec2 frame = director().convertToUI(at);
        engine::TouchDispatcher& touches = director().getTouchDispatcher();
        const std::string which = phase;
        if (which == "began") touches.touchBegan(frame.x, frame.y);
        if (which == "moved") touches.touchMoved(frame.x, frame.y);
        if (which == "ended") touches.touchEnded(frame.x, frame.y);
    }
    static void tap(const engine::Vec2& at)
    {
        touch("began", at);
        touch("ended", at);
    }

    supporttest::TempDir m_settingsDir;
    engine::Scene* m_pScene = nullptr;
    SceneData m_data;
};

}  // namespace tovtest
