#pragma once
// The client's session entities as the running game has them (entity manager, director with
// its pump, main-thread queue, stored settings in a private folder), with frames stepped by
// the test and every notification and log line recorded.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/EntityFactory.h"
#include "core/BuildSettings.h"
#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/NotificationCenter.h"
#include "engine/UserSettings.h"
#include "entity/Login.h"
#include "entity/RoomFrame.h"
#include "foundation/MD5.h"
#include "msgDispatch/MsgDispatch.h"
#include "tests/support/TempDir.h"

namespace sessiontest {

using Bytes = std::vector<std::uint8_t>;

// Records every post of the watched names, in order; a watcher may also copy the payload.
class Notices : public engine::Ref {
public:
    ~Notices() override { engine::NotificationCenter::instance().removeAllObservers(this); }

    // A name is observed once; every watcher of it runs on each post.
    void watch(const std::string& name, std::function<void(engine::Ref*)> onPost = {})
    {
        auto& watchers = m_watchers[name];
        if (watchers.empty())
            engine::NotificationCenter::instance().addObserver(
                this,
                [this, name](engine::Ref* object) {
                    m_order.push_back(name);
                    for (const auto& watcher : m_watchers[name])
                        if (watcher) watcher(object);
                },
                name);
        watchers.push_back(std::move(onPost));
    }
    template <class Payload, class Copy>
    void watchPayload(const std::string& name, Copy copy)
    {
        watch(name, [copy](engine::Ref* object) {
            ASSERT_NE(object, nullptr);
            copy(*static_cast<Payload*>(object));
        });
    }

    int count(const std::string& name) const
    {
        int n = 0;
        for (const std::string& posted : m_order) n += posted == name;
        return n;
    }
    const std::vector<std::string>& order() const { return m_order; }
    void clear() { m_order.clear(); }

private:
    std::vector<std::string> m_order;
    std::map<std::string, std::vector<std::function<void(engine::Ref*)>>> m_watchers;
};

// The digest text a password travels as.
inline std::string digest(const std::string& password)
{
    char text[CMD5Encrypt::DIGEST_TEXT_SIZE] = {};
    CMD5Encrypt::EncryptData(password.c_str(), text);
    return text;
}

class SessionTest : public testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 30;

    void SetUp() override
    {
        ASSERT_TRUE(engine::UserSettings::instance().open(m_settingsDir.path()));
        engine::Director::instance().reset();
        engine::MainThreadQueue::instance().attachToDirector();
        resetGlobals();
        EntityMgr& manager = *EntityMgr::instance();
        manager.clear();
        manager.m_vecUserInfo.clear();
        manager.m_strDeviceId = "device-session";
        manager.m_strSpreader = "spreader-1";
        installEntityFactory();
        ASSERT_TRUE(manager.init());
    }

    void TearDown() override
    {
        EntityMgr::instance()->clear();
        engine::MainThreadQueue::instance().runPending();
        engine::Director::instance().reset();
        build_settings::clearLoginServerOverride();
        resetGlobals();
    }

    static void resetGlobals()
    {
        g_GlobalUnits.setGolbalUserData(nullptr);
        g_GlobalUnits.m_nLevelNoticeKind = 0;
        g_GlobalUnits.m_dwConfigValue = 0;
        g_GlobalUnits.m_dwFreeRewardValue = 0;
        g_GlobalUnits.m_bGiftBoxPending = false;
        std::fill(std::begin(g_GlobalUnits.m_szConfigText), std::end(g_GlobalUnits.m_szConfigText), 0);
        std::fill(std::begin(g_GlobalUnits.m_szNoticeText), std::end(g_GlobalUnits.m_szNoticeText), 0);
        std::fill(std::begin(g_GlobalUnits.m_dwCouponPrice), std::end(g_GlobalUnits.m_dwCouponPrice), 0);
    }

    MsgDispatch& dispatch() { return *EntityMgr::instance()->getMsgDispatch(); }
    Login& login() { return *EntityMgr::instance()->getLogin(); }
    RoomFrame& room() { return *EntityMgr::instance()->getRoomFrame(); }
    tagGlobalUserData* record() { return g_GlobalUnits.getGolbalUserData(); }

    void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) engine::Director::instance().step(kFrame);
    }
    // Steps frames (giving the loopback peer real time to answer) until `done` holds.
    bool stepUntil(const std::function<bool()>& done, int waitMilliseconds = 20000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
        while (std::chrono::steady_clock::now() < deadline) {
            step();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    // Takes what a connect of the screens returned (queued or not) and waits, without running
    // a frame, until the session worker has done it.
    bool runConnect(bool queued, int waitMilliseconds = 7000)
    {
        if (!queued) return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
        while (dispatch().isSessionWorkerBusy()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Hands a command to the dispatcher's routing as if it had just been read.
    int fromLoginServer(std::uint16_t mainCmdId, std::uint16_t subCmdId, const Bytes& payload)
    {
        return dispatch().onEventTcpLoginRead(CMD_Command{mainCmdId, subCmdId}, payload.data(), payload.size());
    }
    bool fromGameServer(std::uint16_t mainCmdId, std::uint16_t subCmdId, const Bytes& payload)
    {
        return room().OnEventTcpGameRead(CMD_Command{mainCmdId, subCmdId}, payload.data(), payload.size());
    }

    // Neither the password nor its digest may show in any line the engine logged.
    void expectNoSecretLogged(const std::string& password)
    {
        const std::string digestText = digest(password);
        for (const std::string& line : m_log.lines()) {
            EXPECT_EQ(line.find(password), std::string::npos) << line;
            EXPECT_EQ(line.find(digestText), std::string::npos) << line;
        }
    }

    supporttest::TempDir m_settingsDir;
    engine::LogCapture m_log;
    Notices m_notices;
};

}  // namespace sessiontest
