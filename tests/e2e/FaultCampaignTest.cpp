// The client's session and table against the local servers with a fault relay in front of each,
// the network broken one way per case while a hand is played. The player answers every turn
// through the table's logic messages; the server plays for him where he is not heard in time.
// Every message the table handles is held against the server's own table as it was when the
// message left (so a scene after a reconnection restores exactly the server's table), every
// hand must end within a bounded time, and the store's gold must have moved by exactly what the
// server's settlements said, with no stake left held.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "tests/support/FaultProxy.h"
#include "tests/tov/WholeHands.h"

namespace {

using namespace std::chrono_literals;

constexpr uint64_t kSeed = 424242;
constexpr int32_t kStartingGold = 50000;  // the account WholeHands makes
constexpr int kHandSeconds = 240;

// What the game server's settlements moved for one user, read from its log: the chair he sat
// on at each table, and each hand's scores by chair.
class SettlementLedger {
public:
    void read(const std::string& line)
    {
        static const std::regex seated(R"(^table (\d+):.* user (\d+) at chair (\d))");
        static const std::regex handOver(R"(^table (\d+) hand over: .*scores (-?\d+) (-?\d+) (-?\d+))");
        std::smatch match;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(line);
        if (std::regex_search(line, match, seated)) {
            m_seats.push_back({std::stoul(match[1]), static_cast<uint32_t>(std::stoul(match[2])),
                               static_cast<int>(std::stoi(match[3]))});
        } else if (std::regex_search(line, match, handOver)) {
            const unsigned long table = std::stoul(match[1]);
            for (auto seat = m_seats.rbegin(); seat != m_seats.rend(); ++seat)
                if (seat->table == table) {
                    m_moved.push_back({seat->user, std::stoi(match[2 + seat->chair])});
                    break;
                }
        }
    }
    int32_t movedFor(uint32_t user) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int32_t sum = 0;
        for (const auto& [who, gold] : m_moved)
            if (who == user) sum += gold;
        return sum;
    }
    bool logged(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::string& line : m_lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    int handsSettled() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(m_moved.size());
    }
    std::string transcript() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string text;
        for (const std::string& line : m_lines) text += line + "\n";
        return text;
    }

private:
    struct Seat {
        unsigned long table;
        uint32_t user;
        int chair;
    };
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::vector<Seat> m_seats;
    std::vector<std::pair<uint32_t, int32_t>> m_moved;
};

class FaultCampaign : public tovtest::WholeHands {
protected:
    void SetUp() override
    {
        WholeHands::SetUp();
        std::string error;
        ASSERT_TRUE(loginProxy.start(error)) << error;
        ASSERT_TRUE(gameProxy.start(error)) << error;
        m_realTimeFrames = true;
    }
    void TearDown() override
    {
        WholeHands::TearDown();
        loginProxy.stop();
        gameProxy.stop();
    }

    // The timing of a real table, its turns short enough that a case waits seconds, not
    // minutes, for the server to play for a player it does not hear.
    void configure(zipai_server::ServerHostOptions& options) override
    {
        options.advertisedGamePort = gameProxy.port();
        zipai_server::TableTiming& timing = options.config.timing;
        timing.botDelay = 100ms;
        timing.dealPause = 1s;
        timing.outCardTimeout = 5s;
        timing.operateTimeout = 5s;
        timing.continueTimeout = 5s;
        timing.offlineGrace = 0ms;
        // The ledger follows the settlements; a task reward would be gold they do not show.
        options.config.economy.handsPerTask = 0;
        options.logger = [this](const std::string& line) { m_ledger.read(line); };
    }
    uint16_t clientLoginPort() const override { return loginProxy.port(); }

    void breakTheConnectionMidHand(const std::function<void()>& breakIt);
    void killAndRestartTheGameServerMidHand(int framesDown);

    void startServers()
    {
        start(kSeed);
        if (HasFatalFailure()) return;
        loginProxy.setServerPort(host.loginPort());
        gameProxy.setServerPort(host.gamePort());
    }

    // Plays on until the player's `turn`-th turn of the hand comes, and leaves it unanswered.
    bool playToMyTurn(int turn)
    {
        int turns = 0;
        return play(
            1,
            [&](int message) {
                noteConnectionPrompts(message);
                return message == LM_MY_TURN && ++turns == turn;
            },
            kHandSeconds);
    }
    bool playTheHandOut()
    {
        return play(
            1,
            [&](int message) {
                noteConnectionPrompts(message);
                return false;
            },
            kHandSeconds);
    }
    // A hand that goes on must never have shown the player the connection-lost prompt, whose
    // button leaves the table.
    void noteConnectionPrompts(int message) { m_connectionPrompts += message == LM_NET_ERROR; }

    // After the last hand: it went on without telling of a lost connection, the store moved the
    // player's gold by what the settlements said and holds no stake, and the client shows the
    // store's balance.
    void expectASoundEnd()
    {
        if (!m_connectionPromptAllowed)
            EXPECT_EQ(m_connectionPrompts, 0) << "the table told of a lost connection while its hand went on";
        const uint32_t me = m_userId.load();
        auto storedGold = [&] { return host.store().findById(me).valueOr({}).gold; };
        auto shownGold = [&] { return room().getMeUserItem()->getUserData()->lGold; };
        EXPECT_TRUE(stepUntil([&] { return shownGold() == storedGold(); }, 5000))
            << "the client shows " << shownGold() << ", the store holds " << storedGold();
        host.stop();
        const auto account = host.store().findById(me);
        ASSERT_TRUE(account);
        EXPECT_GE(m_ledger.handsSettled(), 1) << m_ledger.transcript();
        EXPECT_EQ(account->gold, kStartingGold + m_ledger.movedFor(me)) << m_ledger.transcript();
        EXPECT_EQ(account->heldGold, 0);
        RecordProperty("frames", m_frames);
    }

    supporttest::FaultProxy loginProxy{0, kSeed};
    supporttest::FaultProxy gameProxy{0, kSeed + 1};
    SettlementLedger m_ledger;
    int m_connectionPrompts = 0;
    // A play made on a connection that has just broken is not sent, and the table says so.
    bool m_connectionPromptAllowed = false;
};

TEST_F(FaultCampaign, AWholeHandPlaysThroughLatencyWithJitter)
{
    startServers();
    loginProxy.setLatency(300ms, 200ms);
    gameProxy.setLatency(300ms, 200ms);
    logInAndSit();
    ASSERT_TRUE(playTheHandOut());
    EXPECT_EQ(m_hands, 1);
    EXPECT_GT(m_checked, 20);
    expectASoundEnd();
}

TEST_F(FaultCampaign, ALoginAndAWholeHandArriveOneByteAtATime)
{
    startServers();
    loginProxy.setOneByteAtATime(true, 100us);
    gameProxy.setOneByteAtATime(true, 100us);
    logInAndSit();
    ASSERT_TRUE(playTheHandOut());
    EXPECT_EQ(m_hands, 1);
    EXPECT_GT(gameProxy.bytesToClient(), 1000u);
    expectASoundEnd();
}

// Nothing moves for 20 s while the player's card is on its way: the server plays for him when
// his turn runs out, and his own late card must not undo that on either side.
TEST_F(FaultCampaign, AHandGoesOnAfterTheNetworkStallsForTwentySeconds)
{
    startServers();
    logInAndSit();
    ASSERT_TRUE(playToMyTurn(2));
    gameProxy.stallFor(20000ms);
    answer(LM_MY_TURN);
    ASSERT_TRUE(playTheHandOut());
    EXPECT_EQ(m_hands, 1);
    EXPECT_TRUE(m_ledger.logged("ignored card")) << m_ledger.transcript();
    expectASoundEnd();
}

// The connection breaks (by `breakIt`) while the player's card is on its way: the client must
// come back by itself, be shown the server's table again and play the hand out.
void FaultCampaign::breakTheConnectionMidHand(const std::function<void()>& breakIt)
{
    startServers();
    logInAndSit();
    ASSERT_TRUE(playToMyTurn(2));
    const int scenes = m_playScenes;
    m_messagesMayBeLost = true;
    breakIt();
    answer(LM_MY_TURN);
    ASSERT_TRUE(playTheHandOut());
    EXPECT_EQ(m_hands, 1);
    EXPECT_GE(gameProxy.resets(), 1u);
    EXPECT_GE(m_log.count("network reconnect success"), 1u);
    EXPECT_GT(m_playScenes, scenes) << "no scene restored the table";
    expectASoundEnd();
}

TEST_F(FaultCampaign, AHandGoesOnAfterTheConnectionIsCut)
{
    breakTheConnectionMidHand([this] {
        gameProxy.cutAll();
        m_connectionPromptAllowed = true;
    });
}

TEST_F(FaultCampaign, AHandGoesOnAfterTheConnectionIsCutInTheMiddleOfAPacket)
{
    breakTheConnectionMidHand([this] { gameProxy.cutInTheNextPacket(); });
}

// The app goes to the background for longer than two turns: no frames run, the worker keeps
// the connection alive, the server plays for the player; back in front, the table catches up.
TEST_F(FaultCampaign, AHandGoesOnAfterTheAppWasInTheBackground)
{
    startServers();
    logInAndSit();
    ASSERT_TRUE(playToMyTurn(2));
    AppDelegate application;
    application.applicationDidEnterBackground();
    std::this_thread::sleep_for(12s);
    application.applicationWillEnterForeground();
    ASSERT_TRUE(playTheHandOut());
    EXPECT_EQ(m_hands, 1);
    expectASoundEnd();
}

// The game server dies mid-hand and a new one starts on the same port and store, at once or after
// `framesDown` frames: the hand it held is gone. The table must say the connection is lost, its
// answer leads back to the lobby, and from there the player gets a new table that plays; the
// lost hand's stake is free again and moved no gold.
void FaultCampaign::killAndRestartTheGameServerMidHand(int framesDown)
{
    startServers();
    logInAndSit();
    ASSERT_TRUE(playToMyTurn(2));
    m_messagesMayBeLost = true;
    host.stopGameServer();
    ASSERT_TRUE(gameProxy.setDown(true));  // nothing listens on a dead process's port
    EXPECT_GT(host.store().findById(m_userId)->heldGold, 0) << "the hand's stake is held";
    step(framesDown);
    std::string error;
    ASSERT_TRUE(host.restartGameServer(error)) << error;
    ASSERT_TRUE(gameProxy.setDown(false));
    EXPECT_EQ(host.store().findById(m_userId)->heldGold, 0) << "a new server frees the stakes of lost hands";

    ASSERT_TRUE(play(
        1, [](int message) { return message == LM_NET_ERROR; }, 60))
        << m_ledger.transcript();
    EXPECT_EQ(m_hands, 0);
    // The prompt's answer, as its button gives it: the game connection closed, a new lobby.
    dispatch().closeGameSocket();
    m_messagesMayBeLost = false;
    sitFromTheLobby();
    ASSERT_TRUE(playTheHandOut()) << m_ledger.transcript();
    EXPECT_EQ(m_hands, 1);
    EXPECT_EQ(m_ledger.handsSettled(), 1) << m_ledger.transcript();
    expectASoundEnd();
}

// Restarted before the client tried again: its reconnection reaches the new server, which seats
// the player nowhere.
TEST_F(FaultCampaign, TheGameServerRestartedAtOnceMidHandLeadsBackToTheLobbyWithTheGoldWhole)
{
    killAndRestartTheGameServerMidHand(0);
}

// Down for a second: the client's reconnection fails first.
TEST_F(FaultCampaign, TheGameServerDownForASecondMidHandLeadsBackToTheLobbyWithTheGoldWhole)
{
    killAndRestartTheGameServerMidHand(30);
}

// The lobby's start button while the game server cannot be reached: the table says the
// connection is lost, its answer leads back to the lobby, and once the server is there again
// the same button seats the player at a table that plays.
TEST_F(FaultCampaign, TheGameServerDownWhenEnteringATableLeadsBackToTheLobbyAndTheNextTryPlays)
{
    startServers();
    logIn();
    ASSERT_TRUE(gameProxy.setDown(true));
    sitFromTheLobby();
    ASSERT_TRUE(play(
        1, [](int message) { return message == LM_NET_ERROR; }, 60));
    EXPECT_EQ(m_ledger.handsSettled(), 0);

    dispatch().closeGameSocket();
    ASSERT_TRUE(gameProxy.setDown(false));
    sitFromTheLobby();
    ASSERT_TRUE(playTheHandOut());
    EXPECT_EQ(m_hands, 1);
    expectASoundEnd();
}

}  // namespace
