#pragma once
// The player at a table of the project's own game server, over loopback, with two bots, and
// the table's real views, the clock stepped frame by frame. A test may prepare the first deal
// from the chairs the server chose (the player's and the banker's), and reads the server's
// table on its own thread.

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "core/Payloads.h"
#include "engine/MenuItem.h"
#include "server/ServerHost.h"
#include "tests/server/TableFixture.h"
#include "tests/tov/LiveServersFixture.h"
#include "tests/tov/PlayerPacedServer.h"
#include "tov/OprationBox.h"

namespace tovtest {

class LiveTable : public LiveServersTest {
public:
    using Deck = std::array<uint8_t, zipai_server::kDeckCards>;
    // The first deal, made from the player's chair and the banker's.
    using DealMaker = std::function<Deck(uint16_t playerChair, uint16_t bankerChair)>;

protected:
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
        // Well inside one room level: a few hands neither promote nor demote him.
        LiveServersTest::startServers(options, "live", "live-pw",
                                      [](zipai_server::NewAccount& account) { account.gold = 250000; });
        m_host.onGameThread([this](zipai_server::GameServer& server) { m_pServer = &server; });
    }

    void logInAndSit()
    {
        sitDown([this] {
            watchGameMessages([this](const tagGameBuffer& message) {
                if (message.wSubCmdID == protocol::SUB_S_GAME_END) m_bHandEnded = true;
            });
        });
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
