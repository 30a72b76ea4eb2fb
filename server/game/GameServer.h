#pragma once
// The game server of kind 500: login by user id and digest, the room's users, queueing onto a
// table with two bot players, the start-up handshake, hands of Zi Pai, settlement into the
// account store, and the room's rewards (gift boxes, fragments, daily relief gold, level
// notices, tasks, notices) and the table's expressions.
//
// Behaviour where the client leaves it open:
//  - Every request must come in the size the client sends; anything else, and any request
//    before a successful login, drops the connection.
//  - A connection logs in once: a second login on it drops it (the client opens a fresh
//    connection for every login), and so does a login refused. The password is checked
//    through the sign-in gate (SignInGate.h), off the loop's thread.
//  - A player who loses his connection during a hand stays seated; after the offline grace
//    of the timing (none by default) the table plays for him at bot speed until he logs in again, when he gets the play scene and what the table waits
//    for from him. A player who is gone when a hand ends, or who leaves between hands, gives
//    up his table.
//  - A second login of a user already online replaces the first connection.
//  - Each hand starts from the balance in the store, and holds it as the stake until the hand
//    is recorded, so gold given away meanwhile cannot dodge a loss. A hand whose stake cannot
//    be held is not started; a hand that cannot be recorded tells the player so, and his
//    score in the game end is what really moved.
//  - A hand starts with one of the room's notices, in turn.
//  - After each hand: level notices, the game end, every seated user's score, the fragment
//    info (gift-box countdown), a won gift box, and every few hands a completed task (paid
//    in the hand's own transaction), else the task's progress; every few hands a match offer;
//    a big win announced to the table; the bots' faces and phrases.
//  - Players who ask for a table wait until as many have asked as a table seats players
//    (humansPerTable, 1 by default); bots take the other chairs.
//  - An expression is relayed with the sender's real chair, whatever chair it names; a bot may
//    answer a player's phrase with a face.
//  - A gift box gives coupons, gold (possibly multiplied) or a phone-card fragment, taken and
//    paid in one transaction. Relief gold is granted once a day to a player below the first
//    level threshold.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>

#include "server/common/ServerConfig.h"
#include "server/common/SignInGate.h"
#include "server/game/Table.h"
#include "server/net/EventLoop.h"
#include "server/store/AccountStore.h"

namespace zipai_server {

class GameServer {
public:
    GameServer(EventLoop& loop, AccountStore& store, const ServerConfig& config, BotStyle botStyle = {});
    ~GameServer();
    uint16_t listen(uint16_t port);
    // Humans online; safe from any thread.
    uint32_t onlineCount() const { return m_online.load(); }

    // Loop thread only: the next hand dealt on any table uses this deck (tests).
    void setPreparedDeck(const std::array<uint8_t, kDeckCards>& deck) { m_preparedDeck = deck; }
    size_t tableCount() const { return m_tables.size(); }
    size_t handsPlayed() const { return m_handsPlayed; }
    // Loop thread only: the table of a seated user, for checks.
    const Table* tableOf(uint32_t userId) const;
    // Loop thread only: told of every message to a human just before it goes out, with the state
    // of his table at that moment (null while he sits at none). For in-process tests.
    using TableObserver = std::function<void(uint32_t userId, uint16_t main, uint16_t sub, const TableState* table)>;
    void setTableObserver(TableObserver observer) { m_tableObserver = std::move(observer); }
    // Loop thread only: told of all the gold the game server moves for a human, as the store
    // moved it (a hand recorded with its task reward, a gift box, the relief, a sandbox
    // purchase). For in-process tests that account for every coin of a player.
    struct GoldMove {
        enum class Source { Hand, GiftBox, Relief, SandboxPurchase } source = Source::Hand;
        int32_t gold = 0;
    };
    using GoldObserver = std::function<void(uint32_t userId, const GoldMove& move)>;
    void setGoldObserver(GoldObserver observer) { m_goldObserver = std::move(observer); }
    // Loop thread only: closes a user's connection the way a broken network would. False when he
    // has none.
    bool dropConnection(uint32_t userId);

    // What a pretend purchase of the desktop's payment sandbox did.
    struct SandboxCredit {
        enum class Outcome { Credited, UnknownUser, BadAmount, BalanceFull } outcome = Outcome::UnknownUser;
        int32_t credited = 0;
        int32_t gold = 0;  // the account's gold afterwards
    };
    // Loop thread only: credits the gold of a pretend purchase of `amount` to the account, and
    // tells the user's client his new score when he is online. No request of any client leads
    // here: the desktop program calls it in-process for its embedded servers.
    SandboxCredit creditSandboxPurchase(uint32_t userId, int32_t amount);

private:
    class Session;
    struct RoomUser;
    struct GameTable;
    friend class Session;

    void onLogin(Session& session, const std::vector<uint8_t>& payload);
    void loggedIn(Session& session, uint32_t userId);
    Session* session(ConnectionId id);
    void onUserRequest(RoomUser& user, uint16_t sub, const std::vector<uint8_t>& payload, ConnectionId connection);
    void onFrameRequest(RoomUser& user, uint16_t sub, const std::vector<uint8_t>& payload, ConnectionId connection);
    void onGameRequest(RoomUser& user, uint16_t sub, const std::vector<uint8_t>& payload, ConnectionId connection);
    void onDisconnect(uint32_t userId, ConnectionId connection);
    // The table answers for a seated player who is still offline.
    void playForOffline(uint32_t userId);

    // A player who asks for a table waits for as many others as a table seats players.
    void queueForTable(RoomUser& user);
    void seat(const std::vector<RoomUser*>& humans);
    void sendTableUsers(const RoomUser& user);
    void sendScene(RoomUser& user);
    void markReady(RoomUser& user);
    void startHand(GameTable& table);
    void settle(GameTable& table, const HandSummary& summary);
    void dissolve(uint16_t tableId);
    void openGiftBox(RoomUser& user);
    void grantRelief(RoomUser& user);
    void relayExpression(RoomUser& user, const std::vector<uint8_t>& payload);

    std::vector<RoomUser*> humansAt(const GameTable& table);
    void sendHandEnd(GameTable& table, RoomUser& human, const StoreResult<HandOutcome>& outcome);
    void sendHandNotice(GameTable& table);
    void announceBigWinner(const GameTable& table, const HandSummary& summary);
    void botsReact(const GameTable& table, const HandSummary& summary);
    void botAnswers(const RoomUser& sender);
    // A face (kind 1) or phrase (kind 2) of the user on `chair`, to every player at the table.
    void sendExpression(const GameTable& table, uint16_t chair, uint16_t kind, uint16_t index);
    bool chance(double probability);

    void send(const RoomUser& user, uint16_t main, uint16_t sub, const std::vector<uint8_t>& payload);
    void sendUserCome(const RoomUser& to, const RoomUser& about);
    void sendStatus(const RoomUser& to, const RoomUser& about);
    void sendScore(const RoomUser& to, const RoomUser& about);
    void sendFragments(const RoomUser& user);
    void sendSystemMessage(const RoomUser& user, uint16_t type, const std::string& utf8Text);
    void refreshFromStore(RoomUser& user);
    void releaseStake(RoomUser& user);
    RoomUser* user(uint32_t userId);

    EventLoop& m_loop;
    AccountStore& m_store;
    const ServerConfig& m_config;
    BotStyle m_botStyle;
    std::mt19937_64 m_rng;
    // Looked up for every message a table sends: hashed, as a tree of every seated bot is deep.
    std::unordered_map<uint32_t, std::unique_ptr<RoomUser>> m_users;
    std::map<uint16_t, std::unique_ptr<GameTable>> m_tables;
    std::vector<uint32_t> m_queuedPlayers;  // players queued for a table of several, in order
    uint16_t m_nextTableId = 0;
    uint32_t m_nextBotId = 0;
    size_t m_handsPlayed = 0;
    std::atomic<uint32_t> m_online{0};
    std::optional<std::array<uint8_t, kDeckCards>> m_preparedDeck;
    TableObserver m_tableObserver;
    GoldObserver m_goldObserver;
    void toldOfGold(uint32_t userId, GoldMove::Source source, int32_t gold);
    std::map<ConnectionId, Session*> m_sessions;
    SignInGate m_gate;  // last: its answers stop before the rest is destroyed
};

}  // namespace zipai_server
