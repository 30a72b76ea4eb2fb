#pragma once
// The table with its real views against the project's own servers, started in-process on
// loopback: the client pointed at their login server, the player's account made in their store,
// the player logged in and seated through the real client, and everything he does an injected
// touch. The servers stop after the table is gone.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "core/BuildSettings.h"
#include "core/Notifications.h"
#include "core/Payloads.h"
#include "engine/Director.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "entity/SessionConnect.h"
#include "server/ServerHost.h"
#include "tests/support/TestAccounts.h"
#include "tests/tov/SceneViewFixture.h"

namespace tovtest {

class LiveServersTest : public SceneViewTest {
protected:
    void TearDown() override
    {
        engine::NotificationCenter::instance().removeAllObservers(&m_watcher);
        SceneViewTest::TearDown();
        m_host.stop();
    }

    // Starts the servers, points the client at them and makes the player's account, which
    // `adjust` may change before it is stored.
    void startServers(const zipai_server::ServerHostOptions& options, const std::string& name,
                      const std::string& password, const std::function<void(zipai_server::NewAccount&)>& adjust = {})
    {
        std::string error;
        ASSERT_TRUE(m_host.start(options, error)) << error;
        build_settings::overrideLoginServer("127.0.0.1", m_host.loginPort());
        zipai_server::NewAccount account = supporttest::testAccount(name, password);
        if (adjust) adjust(account);
        m_userId = supporttest::createAccount(m_host.store(), account);
        m_name = name;
        m_password = password;
    }

    // Logs the account in, opens the table as the lobby does and asks the game server for a
    // seat. `watch` runs once the table is open: the observers it adds (on m_watcher) run after
    // the table's own, so they see what the table made of each message.
    void sitDown(const std::function<void()>& watch = {})
    {
        ASSERT_TRUE(logInAs(m_name.c_str(), m_password.c_str()));
        openTable();
        if (watch) watch();
        ASSERT_TRUE(runConnect(session_connect::enterGameServer()));
    }
    // Calls `onMessage` with every game message, after the table has handled it.
    void watchGameMessages(const std::function<void(const tagGameBuffer&)>& onMessage)
    {
        engine::NotificationCenter::instance().addObserver(
            &m_watcher, [onMessage](engine::Ref* object) { onMessage(*static_cast<const tagGameBuffer*>(object)); },
            notice::GBEVENT_UI_GAMEMESSAGE);
    }

    // --- touches ---------------------------------------------------------------------------

    static void touchAt(void (engine::TouchDispatcher::*phase)(float, float, int), const engine::Vec2& at)
    {
        const engine::Vec2 frame = engine::Director::instance().convertToUI(at);
        (engine::Director::instance().getTouchDispatcher().*phase)(frame.x, frame.y, 0);
    }
    static void tapAt(const engine::Vec2& at)
    {
        touchAt(&engine::TouchDispatcher::touchBegan, at);
        touchAt(&engine::TouchDispatcher::touchEnded, at);
    }
    static engine::Vec2 centreOf(const engine::Node* node)
    {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    }
    static void tapOn(const engine::Node* node) { tapAt(centreOf(node)); }
    // Drags the card from its column to above the play line and lets go of it there; false
    // when the hand does not show it.
    bool dragToPlay(uint8_t card)
    {
        const int slot = cards().columns().findCard(card);
        if (slot == NO_SLOT) return false;
        const engine::Vec2 from = centreOf(cards().slotSprite(slot));
        const engine::Vec2 to(from.x, 0.75f * 480);
        touchAt(&engine::TouchDispatcher::touchBegan, from);
        touchAt(&engine::TouchDispatcher::touchMoved, engine::Vec2(from.x, 0.5f * 480));
        touchAt(&engine::TouchDispatcher::touchMoved, to);
        touchAt(&engine::TouchDispatcher::touchEnded, to);
        return true;
    }
    // The first card the player may play: one the hand holds once or twice (three alike stay
    // together); 0 when there is none.
    uint8_t cardToPlay()
    {
        const std::vector<int> counts = countsOf(record().cbHandCardData, record().nCardCount[VIEW_SEAT_ME]);
        for (uint8_t index = 0; index < CARD_INDEX_COUNT; ++index)
            if (counts[index] == 1 || counts[index] == 2) return indexToCard(index);
        return 0;
    }

    zipai_server::ServerHost m_host;
    sessiontest::Notices m_watcher;
    // Read by the servers' observers on their own threads.
    std::atomic<uint32_t> m_userId{0};

private:
    std::string m_name;
    std::string m_password;
};

}  // namespace tovtest
