// From the lobby's connect to a played hand and beyond, against the project's own login and
// game servers over loopback. The player is scripted on top of the client's entities: it
// watches the table notifications and answers through the dispatcher, as the table would.

#include <deque>
#include <numeric>

#include "SessionFixture.h"
#include "core/Notifications.h"
#include "core/Payloads.h"
#include "entity/SessionConnect.h"
#include "protocol/GameProtocol.h"
#include "protocol/RoomProtocol.h"
#include "rules/Card.h"
#include "server/ServerHost.h"
#include "tests/support/TestAccounts.h"

namespace sessiontest {
namespace {

using namespace protocol;

struct GameMessage {
    uint16_t sub = 0;
    Bytes data;
};

class GameRoad : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        m_notices.watch(notice::MSG_UI_ANS_LOGINFINISH);
        m_notices.watch(notice::MSG_UI_UPDATE_USER_SCORE);
        m_notices.watchPayload<tagSceneBuffer>(notice::GBEVENT_UI_SCENEMESSAGE, [this](const tagSceneBuffer& scene) {
            scenes.push_back({scene.cbGameStatus, Bytes(scene.cbData, scene.cbData + scene.dwDataSize)});
        });
        m_notices.watchPayload<tagGameBuffer>(notice::GBEVENT_UI_GAMEMESSAGE, [this](const tagGameBuffer& message) {
            GameMessage copy{message.wSubCmdID, Bytes(message.cbData, message.cbData + message.dwDataSize)};
            inbox.push_back(copy);
            seen.push_back(copy);
        });
    }
    void TearDown() override
    {
        SessionTest::TearDown();
        host.stop();
    }

    // Bots answer after `botDelay`, so a test can act while the hand is still on.
    void start(std::chrono::milliseconds botDelay)
    {
        zipai_server::ServerHostOptions options;
        options.config.seed = 4321;
        options.config.timing.botDelay = botDelay;
        options.config.timing.dealPause = std::chrono::seconds(0);
        options.config.timing.outCardTimeout = std::chrono::milliseconds(3000);
        options.config.timing.operateTimeout = std::chrono::milliseconds(3000);
        options.config.timing.continueTimeout = std::chrono::milliseconds(3000);
        options.config.economy.gamesPerGiftBox = 1;
        std::string error;
        ASSERT_TRUE(host.start(options, error)) << error;
        build_settings::overrideLoginServer("127.0.0.1", host.loginPort());

        zipai_server::NewAccount account = supporttest::testAccount("scripted", "scripted-pw");
        account.gold = 50000;
        account.gamesToGiftBox = 1;
        userId = supporttest::createAccount(host.store(), account);
        ASSERT_NE(userId, 0u);
    }

    void logInAndSit()
    {
        ASSERT_TRUE(runConnect(session_connect::logInAccount("scripted", "scripted-pw", false)));
        ASSERT_TRUE(stepUntil([&] { return m_notices.count(notice::MSG_UI_ANS_LOGINFINISH) == 1; }));
        // The table scene exists from here on, as the lobby creates it before connecting.
        dispatch().setGameStatus(true);
        ASSERT_TRUE(runConnect(session_connect::enterGameServer()));
        ASSERT_TRUE(stepUntil([&] { return !scenes.empty(); }));
    }

    bool sawGame(uint16_t sub) const
    {
        return std::any_of(seen.begin(), seen.end(), [sub](const GameMessage& m) { return m.sub == sub; });
    }

    std::array<uint8_t, CARD_KINDS> serverHand()
    {
        std::array<uint8_t, CARD_KINDS> hand{};
        const auto chair = static_cast<uint16_t>(room().getMeChairID());
        host.onGameThread([&](zipai_server::GameServer& server) {
            if (const zipai_server::Table* table = server.tableOf(userId)) hand = table->hand(chair);
        });
        return hand;
    }

    // Answers the table's questions the plainest way: play a lone card, pass every offer.
    void answer(const GameMessage& message)
    {
        if (message.sub == SUB_S_PREFETCH) {
            dispatch().sendSocketDate(SUB_C_PREFETCH);
            dispatch().sendSocketDate(SUB_C_PREFETCH_DONE);
        } else if (message.sub == SUB_S_OUT_CARD_NOTIFY) {
            CMD_S_OutCardNotify notify;
            if (!CMD_S_OutCardNotify::decode(message.data.data(), message.data.size(), notify) ||
                notify.wCurrentUser != room().getMeChairID())
                return;
            if (!notify.bOutCard) {
                dispatch().sendSocketDate(SUB_C_CONTINUE_CARD);
                return;
            }
            const auto hand = serverHand();
            for (uint8_t index = 0; index < CARD_KINDS; ++index)
                if (hand[index] == 1 || hand[index] == 2) {
                    const Bytes card = CMD_C_OutCard{indexToCard(index)}.encode();
                    dispatch().sendSocketDate(SUB_C_OUT_CARD, card.data(), card.size());
                    return;
                }
        } else if (message.sub == SUB_S_OPERATE_NOTIFY) {
            const Bytes pass = CMD_C_OperateCard{}.encode();
            dispatch().sendSocketDate(SUB_C_OPERATE_CARD, pass.data(), pass.size());
        }
    }

    // Steps frames and answers what arrives until the game end; the game end's payload.
    std::optional<CMD_S_GameEnd> playHand()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        while (std::chrono::steady_clock::now() < deadline) {
            step();
            while (!inbox.empty()) {
                const GameMessage message = inbox.front();
                inbox.pop_front();
                if (message.sub == SUB_S_GAME_END) {
                    CMD_S_GameEnd end;
                    if (!CMD_S_GameEnd::decode(message.data.data(), message.data.size(), end)) return std::nullopt;
                    return end;
                }
                answer(message);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return std::nullopt;
    }

    zipai_server::ServerHost host;
    uint32_t userId = 0;
    std::vector<std::pair<uint8_t, Bytes>> scenes;
    std::deque<GameMessage> inbox;
    std::vector<GameMessage> seen;
};

TEST_F(GameRoad, SeatedPlayerPlaysAWholeHandToTheGameEnd)
{
    start(std::chrono::milliseconds(0));
    logInAndSit();
    // The queue went out on the login finish, the seating started the handshake, and the
    // scene came after the game status.
    EXPECT_FALSE(room().queueFlag());
    EXPECT_NE(room().getMeTableID(), USER_NOT_AT_TABLE);
    EXPECT_LT(room().getMeChairID(), 3u);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].first, GS_FREE);
    EXPECT_EQ(room().searchUser(static_cast<uint16_t>(room().getMeTableID())).size(), 3u);
    EXPECT_EQ(room().getMeUserItem(), room().getUserItem(userId));

    const auto end = playHand();
    ASSERT_TRUE(end);
    // The hand only starts once the client raised its hand and started its game.
    EXPECT_TRUE(sawGame(SUB_S_GAME_START));
    EXPECT_TRUE(sawGame(SUB_S_CELL_SCORE));
    const int32_t scores = std::accumulate(end->lGameScore.begin(), end->lGameScore.end(), 0);
    EXPECT_EQ(scores, -end->lExpense);

    // After the game end: the scores, the fragments with the countdown, the won gift box.
    ASSERT_TRUE(stepUntil(
        [&] { return m_notices.count(notice::MSG_UI_UPDATE_USER_SCORE) > 0 && g_GlobalUnits.m_bGiftBoxPending; }));
    const int32_t expected = 50000 + end->lGameScore[room().getMeChairID()];
    EXPECT_EQ(room().getMeUserItem()->getUserData()->lGold, expected);
    EXPECT_EQ(record()->lGold, expected);
    EXPECT_EQ(record()->dwGamesPerGiftBox, 1u);
    expectNoSecretLogged("scripted-pw");
}

TEST_F(GameRoad, LostGameConnectionReconnectsAndTheServerRestoresTheTable)
{
    start(std::chrono::milliseconds(40));
    logInAndSit();
    ASSERT_TRUE(stepUntil([&] { return sawGame(SUB_S_GAME_START); }));
    const uint32_t table = room().getMeTableID();

    // The stream breaks under the client; the next frame reconnects and logs in again. The
    // server repeats whatever it still waits for, so older questions are dropped.
    inbox.clear();
    dispatch().gameSock().closeSocket();
    ASSERT_TRUE(stepUntil([&] { return scenes.size() == 2; }, 5000));
    EXPECT_EQ(dispatch().loginState(), LOGIN_STATE_GAME);
    EXPECT_EQ(scenes[1].first, GS_PLAYING);
    EXPECT_EQ(scenes[1].second.size(), CMD_S_StatusPlay::kSize);
    EXPECT_EQ(room().getMeTableID(), table);
    EXPECT_GE(m_log.count("m_pISocketStrem network reconnect success..."), 1u);

    EXPECT_TRUE(playHand());
    expectNoSecretLogged("scripted-pw");
}

}  // namespace
}  // namespace sessiontest
