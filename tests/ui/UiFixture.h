#pragma once
// A running scene on a reset director at 30 frames a second, with the game's interface sheets
// registered, the stored settings in a fresh temporary folder, an empty audio record, and
// touches and the back key injected in design points.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "app/EntityFactory.h"
#include "core/BuildSettings.h"
#include "core/EntityMgr.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/MainThreadQueue.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/SpriteFrameCache.h"
#include "engine/UserSettings.h"
#include "foundation/ConfigMgr.h"
#include "tests/support/TempDir.h"

namespace uitest {

inline std::string text(const char* key)
{
    const char* found = ConfigMgr::instance()->text(key);
    return found ? found : "";
}

constexpr float kFrame = 1.0f / 30;

// The sheets the start screens and dialogs draw from (the loading screen registers all eight
// in the program; tests that are not about loading take them ready).
inline void registerInterfaceSheets()
{
    static const bool registered = [] {
        engine::FileUtils::instance().addSearchPath("music");
        engine::SpriteFrameCache& cache = engine::SpriteFrameCache::instance();
        return cache.addSpriteFramesWithFile("tov_uiAndTask.plist") &&
            cache.addSpriteFramesWithFile("tov_userAndCard.plist");
    }();
    ASSERT_TRUE(registered);
}

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::recordMainThread();
        director().reset();
        director().setAnimationInterval(kFrame);
        engine::MainThreadQueue::instance().attachToDirector();
        ASSERT_FALSE(settingsFolder.path().empty());
        ASSERT_TRUE(engine::UserSettings::instance().open(settingsFolder.path()));
        registerInterfaceSheets();
        EntityMgr& entities = *EntityMgr::instance();
        entities.clear();
        entities.m_vecUserInfo.clear();
        entities.m_strDeviceId = "device-ui-test";
        installEntityFactory();
        ASSERT_TRUE(entities.init());
        engine::AudioEngine::instance().clearRecord();
        scene = engine::Scene::create();
        director().runWithScene(scene);
    }
    void TearDown() override
    {
        EntityMgr::instance()->clear();
        engine::MainThreadQueue::instance().runPending();
        director().reset();
        build_settings::clearLoginServerOverride();
    }

    // Steps frames, giving loopback peers and workers real time, until `done` holds. The bound only
    // guards against a hang: it is wide because valgrind and a loaded two-core machine are slow.
    static bool stepUntil(const std::function<bool()>& done, int waitMilliseconds = 30000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
        while (std::chrono::steady_clock::now() < deadline) {
            stepFrames(1);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    // Points the client at a loopback port where nothing listens.
    static void pointAtNoServer()
    {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(probe);
        build_settings::overrideLoginServer("127.0.0.1", ntohs(address.sin_port));
    }

    static engine::Director& director() { return engine::Director::instance(); }
    static void stepFrames(int count)
    {
        for (int i = 0; i < count; ++i) director().step(kFrame);
    }

    static void touchBegan(const engine::Vec2& at)
    {
        const engine::Vec2 frame = director().convertToUI(at);
        director().getTouchDispatcher().touchBegan(frame.x, frame.y);
    }
    static void touchEnded(const engine::Vec2& at)
    {
        const engine::Vec2 frame = director().convertToUI(at);
        director().getTouchDispatcher().touchEnded(frame.x, frame.y);
    }
    static void tap(const engine::Vec2& at)
    {
        touchBegan(at);
        touchEnded(at);
    }
    // Taps the middle of a node, wherever it sits in the tree.
    static void tapNode(const engine::Node* node)
    {
        const engine::Size size = node->getContentSize();
        tap(node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
    }
    // The menu items under `node`, in drawing order, depth first.
    static std::vector<engine::MenuItem*> itemsUnder(const engine::Node* node)
    {
        std::vector<engine::MenuItem*> items;
        for (engine::Node* child : node->getChildren()) {
            if (auto* item = dynamic_cast<engine::MenuItem*>(child)) items.push_back(item);
            for (engine::MenuItem* inner : itemsUnder(child)) items.push_back(inner);
        }
        return items;
    }
    static void pressBack() { director().getBackKeyDispatcher().backKeyClicked(); }

    static std::size_t buttonClicks()
    {
        std::size_t clicks = 0;
        for (const engine::AudioCall& call : engine::AudioEngine::instance().callsOf("playEffect"))
            if (call.name == "button.mp3" && !call.loop) ++clicks;
        return clicks;
    }

    supporttest::TempDir settingsFolder;
    engine::Scene* scene = nullptr;
};

}  // namespace uitest
