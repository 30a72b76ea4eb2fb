#pragma once
// The player at a table of the project's own game server, over loopback, with two bots, and
// the table's real views: the servers run in-process, the player logs in and sits down through
// the real client, the clock is stepped frame by frame, and everything the player does is an
// injected touch. A test may prepare the first deal from the chairs the server chose (the
// player's and the banker's), and reads the server's table on its own thread.

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "core/Notifications.h"
#include "core/Payloads.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "entity/SessionConnect.h"
#include "server/ServerHost.h"
#include "tests/server/TableFixture.h"
#include "tests/support/TestAccounts.h"
#include "tests/tov/PlayerPacedServer.h"
#include "tests/tov/SceneViewFixture.h"
#include "tov/OprationBox.h"

namespace tovtest {

class LiveTable : public SceneViewTest {
public:
    using Deck = std::array<uint8_t, zipai_server::kDeckCards>;
    // The first deal, made from the player's chair and the banker's.
    using DealMaker = std::function<Deck(uint16_t playerChair, uint16_t bankerChair)>;

protected:
    void TearDown() override
    {
        engine::NotificationCenter::instance().removeAllObservers(&m_watcher);
        SceneViewTest::TearDown();
        m_host.stop();
    }

    // The servers with bots that never take a card by choice, and a player whose time never
    // runs out on the server: only the table's own timer answers for him.
    void startServers(uint64_t seed, DealMaker firstDeal = {},
                      const std::function<void(zipai_server::ServerConfig&)>& configure = {})
    {
        m_firstDeal = std::move(firstDeal);
        zipai_server::ServerHostOptions options = playerPacedServer(seed);
        options.botStyle.pengChance = 0;
        options.botStyle.chiChance = 0;
        if (configure) configure(options.config);
        options.tableObserver = [this](uint32_t userId, uint16_t, uint16_t, const zipai_server::TableState* state) {
            if (state) prepareFirstDeal(userId);
        };
        std::string error;
        ASSERT_TRUE(m_host.start(options, error)) << error;
        m_host.onGameThread([this](zipai_server::GameServer& server) { m_pServer = &server; });
        build_settings::overrideLoginServer("127.0.0.1", m_host.loginPort());
        zipai_server::NewAccount account = supporttest::testAccount("live", "live-pw");
        // Well inside one room level: a few hands neither promote nor demote him.
        account.gold = 250000;
        m_userId = supporttest::createAccount(m_host.store(), account);
    }

    void logInAndSit()
    {
        ASSERT_TRUE(logInAs("live", "live-pw"));
        openTable();
        // Runs after the table's own observers: it sees what the table made of the message.
        engine::NotificationCenter::instance().addObserver(
            &m_watcher,
            [this](engine::Ref* object) {
                const auto* message = static_cast<const tagGameBuffer*>(object);
                if (message->wSubCmdID == protocol::SUB_S_GAME_END) m_bHandEnded = true;
            },
            notice::GBEVENT_UI_GAMEMESSAGE);
        ASSERT_TRUE(runConnect(session_connect::enterGameServer()));
    }

    // One frame, with a moment of real time for the server to answer: a longer one while the
    // table has shown everything and can only be waiting for the server, whose answers take
    // real time however fast the frames run.
    void frame()
    {
        step();
        const bool waitsForServer = settled();
        std::this_thread::sleep_for(waitsForServer ? std::chrono::microseconds(1000) : std::chrono::microseconds(200));
    }
    // Frames until `done` holds, at most `seconds` of game time (and so at least a millisecond
    // of real time for each of its frames the table spends waiting for the server).
    bool playUntil(double seconds, const std::function<bool()>& done)
    {
        for (int i = 0; i < static_cast<int>(seconds * 30); ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }

    // --- touches ---------------------------------------------------------------------------

    static void touchAt(void (engine::TouchDispatcher::*phase)(float, float, int), const engine::Vec2& at)
    {
        const engine::Vec2 frame = engine::Director::instance().convertToUI(at);
        (engine::Director::instance().getTouchDispatcher().*phase)(frame.x, frame.y, 0);
    }
    static engine::Vec2 centreOf(const engine::Node* node)
    {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    }
    static void tapOn(const engine::Node* node)
    {
        touchAt(&engine::TouchDispatcher::touchBegan, centreOf(node));
        touchAt(&engine::TouchDispatcher::touchEnded, centreOf(node));
    }
    // Drags the card from its column to above the play line and lets go of it there.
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
    OprationBox& box() { return *tableView().oprationBox(); }
    // Option k of chain box `type`, touched on its middle card.
    void pick(int type, int k) { tapOn(box().chiBox(type)->cardSprite(3 * k + 1)); }
    // The place of chi kind `kind` among the options of chain box `type`; -1 when none.
    int optionOfKind(int type, uint8_t kind)
    {
        const CardChiBox& chain = *box().chiBox(type);
        for (int k = 0; k < chain.optionCount(); ++k)
            if (chain.option(k).chiKind == kind) return k;
        return -1;
    }

    // --- the server's side -----------------------------------------------------------------

    // The player's chair and the banker's of the first deal, once it was prepared.
    uint16_t playerChair() const { return m_playerChair; }
    uint16_t bankerChair() const { return m_bankerChair; }
    // The server's table of the player, read on its own thread.
    zipai_server::TableState serverTable()
    {
        zipai_server::TableState state;
        m_host.onGameThread([&](zipai_server::GameServer& server) {
            if (const zipai_server::Table* table = server.tableOf(m_userId)) state = table->state();
        });
        return state;
    }

    zipai_server::ServerHost m_host;
    sessiontest::Notices m_watcher;
    uint32_t m_userId = 0;
    bool m_bHandEnded = false;

private:
    // On the game server's thread, as soon as the player has a table: the first deal.
    void prepareFirstDeal(uint32_t userId)
    {
        if (!m_firstDeal || m_bDealPrepared || !m_pServer) return;
        const zipai_server::Table* table = m_pServer->tableOf(userId);
        if (!table) return;
        uint16_t player = 0;
        while (player < zipai_server::kChairs && table->isAutomatic(player)) ++player;
        m_playerChair = player;
        m_bankerChair = table->banker();
        m_pServer->setPreparedDeck(m_firstDeal(player, table->banker()));
        m_bDealPrepared = true;
    }

    DealMaker m_firstDeal;
    zipai_server::GameServer* m_pServer = nullptr;
    std::atomic<bool> m_bDealPrepared{false};
    std::atomic<uint16_t> m_playerChair{0};
    std::atomic<uint16_t> m_bankerChair{0};
};

}  // namespace tovtest
