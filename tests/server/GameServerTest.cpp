// The game server over real loopback sockets: login, seating, the handshake, whole hands,
// settlement into the store, rewards, reconnection, keep-alive and misbehaving clients.
#include <gtest/gtest.h>

#include <numeric>
#include <set>
#include <thread>

#include "DatabaseFile.h"
#include "GameClient.h"
#include "LogLines.h"
#include "protocol/LoginProtocol.h"
#include "protocol/RoomProtocol.h"
#include "server/common/Credentials.h"
#include "server/common/GbText.h"
#include "tests/support/TestAccounts.h"

using namespace protocol;
using namespace zipai_server;
using supporttest::ScriptedClient;

namespace {

// Fixture that owns one in-process host with its database file, captured log and options. SetUp()
// fills the options but starts nothing, so that a test can change timing, limits or economy first
// and then call start(). Accounts are written straight to the host's store and therefore need a
// started host. State that belongs to the game server is read through onGameThread(), while gold
// and other settled values are read from the store.
class GameServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed seed makes the first deal repeatable, which matters to the tests that expect a
        // hand to be lost.
        options.config.seed = 1234;
        options.config.accounts.credentials = kLightestCredentialLimits;
        options.databasePath = file.path();
        options.logger = lines.logger();
        // Bots and dealing take no time by default. Tests that must catch a hand while it is still
        // running set a longer botDelay before start().
        options.config.timing.botDelay = std::chrono::milliseconds(0);
        options.config.timing.dealPause = std::chrono::seconds(0);
        // Three seconds is less than the five that playHand() waits for a packet, so a turn the
        // server ends by timeout does not by itself end the client's wait.
        options.config.timing.outCardTimeout = std::chrono::milliseconds(3000);
        options.config.timing.operateTimeout = std::chrono::milliseconds(3000);
        options.config.timing.continueTimeout = std::chrono::milliseconds(3000);
        // With both counts at 2, a second hand brings the gift box and the task reward together.
        options.config.economy.gamesPerGiftBox = 2;
        options.config.economy.handsPerTask = 2;
    }
    // Runs after a fatal assertion too, so the host is stopped however the test body was left.
    void TearDown() override { host.stop(); }

    // Call it after the last change to options. A failed ASSERT here leaves this helper, not the
    // test that called it.
    void start()
    {
        std::string error;
        ASSERT_TRUE(host.start(options, error)) << error;
    }

    // The password is the name followed by "-pw", so every later login of this user needs
    // digestOf(name + "-pw"). Returns the id the game login asks for.
    uint32_t createUser(const std::string& name, int32_t gold)
    {
        NewAccount account = supporttest::testAccount(name, name + "-pw");
        account.gold = gold;
        account.faceId = 3;
        account.gender = 1;
        // The countdown is stored per account, so it has to start from the same number as the
        // configured economy for the box to come after that many hands.
        account.gamesToGiftBox = options.config.economy.gamesPerGiftBox;
        return supporttest::createAccount(host.store(), account);
    }

    // Logs in, queues and runs the handshake, which on a free table also sends ready and
    // start-game, so the first hand is already on its way when this returns. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value; the client is returned
    // even if one of them failed.
    std::unique_ptr<GameClient> seatedPlayer(const std::string& name, int32_t gold = 50000)
    {
        auto client = std::make_unique<GameClient>(host, createUser(name, gold), digestOf(name + "-pw"));
        auto finish = client->login();
        EXPECT_TRUE(finish && finish->sub == SUB_GR_LOGON_FINISH);
        EXPECT_TRUE(client->queue());
        EXPECT_EQ(client->handshake().value_or(0xFF), GS_FREE);
        return client;
    }

    // Starts the next hand the way the client does after a game end.
    void nextHand(GameClient& client)
    {
        // Leaves seen() with the packets of the new hand alone.
        client.wire().clearSeen();
        client.wire().send(MDM_GF_FRAME, SUB_GF_NEXT_HAND);
        // Ready is sent in answer to the start signal, so the signal is awaited first.
        ASSERT_TRUE(client.wire().waitFor(MDM_GF_FRAME, SUB_GF_START_SIGNAL));
        client.wire().send(MDM_GF_FRAME, SUB_GF_USER_READY);
    }

    // A present through the login server, as the lobby sends it; the reply's text.
    std::string present(uint32_t from, const std::string& password, const std::string& to, uint32_t value)
    {
        ScriptedClient client;
        EXPECT_TRUE(client.connect(host.loginPort()));
        // Names and texts travel in the GB encoding, so the receiver's name is converted on the
        // way out and the reply's text on the way back.
        client.send(MDM_GP_USER, SUB_GP_SCORE_GIFT,
                    CMD_GP_ScoreGift{from, value, utf8ToGb(to), digestOf(password)}.encode());
        auto reply = client.waitFor(MDM_GP_USER, SUB_GP_PRESENT_RESULT);
        CMD_GP_GoldResult result;
        EXPECT_TRUE(reply && CMD_GP_GoldResult::decode(reply->payload.data(), reply->payload.size(), result));
        return gbToUtf8(result.szMessage);
    }

    // Counts on the game thread and copies the number out. The result is 0 as well when the game
    // server is stopped, because the function passed in is then not run.
    uint32_t onlineCount()
    {
        uint32_t online = 0;
        host.onGameThread([&](GameServer& server) { online = server.onlineCount(); });
        return online;
    }

    // Members are destroyed in reverse order, so the host goes first, while the database file and
    // the log lines it was given still exist.
    servertest::DatabaseFile file;
    servertest::LogLines lines;
    ServerHostOptions options;
    ServerHost host;
};

// Adds up the scores of all chairs. The tests compare the sum with -lExpense: scores of 100, -70
// and -60 add up to -30, which fits an expense of 30.
int32_t scoreSum(const CMD_S_GameEnd& end) { return std::accumulate(end.lGameScore.begin(), end.lGameScore.end(), 0); }

// Searches packets already received and does not wait, so the caller must first have read far
// enough. Both ids have to match.
bool sawSub(const std::vector<Packet>& packets, uint16_t main, uint16_t sub)
{
    for (const auto& p : packets)
        if (p.main == main && p.sub == sub) return true;
    return false;
}

}  // namespace

// Walks one account through a refused login, a good login, the seating and the start of a hand,
// and checks the order of the packets as well as their content.
TEST_F(GameServerTest, LoginSeatsWithTwoBotsAndRunsTheHandshake)
{
    start();
    uint32_t id = createUser("seated", 50000);
    GameClient client(host, id, digestOf("wrong"));
    auto refused = client.login();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->sub, SUB_GR_LOGON_ERROR);

    GameClient player(host, id, digestOf("seated-pw"));
    auto finish = player.login();
    ASSERT_TRUE(finish);
    ASSERT_EQ(finish->sub, SUB_GR_LOGON_FINISH);
    const auto& welcome = player.wire().seen();
    // The indexes below rely on the order of the welcome: success, the user's own record, then the
    // fragment info. The finish that ended login() makes at least four.
    ASSERT_GE(welcome.size(), 4u);
    EXPECT_EQ(welcome[0].sub, SUB_GR_LOGON_SUCCESS);
    CMD_GR_UserCome self;
    ASSERT_TRUE(CMD_GR_UserCome::decode(welcome[1].payload.data(), welcome[1].payload.size(), self));
    EXPECT_EQ(self.dwUserID, id);
    EXPECT_EQ(self.lGold, 50000);
    EXPECT_EQ(gbToUtf8(self.szName), "seated");
    // Logging in does not seat anyone; a table is assigned after queue().
    EXPECT_EQ(self.wTableID, INVALID_TABLE);
    EXPECT_EQ(welcome[2].sub, SUB_GR_FRAGMENT_INFO);

    // Without this the user's own record from the login would be counted below too, giving 3
    // instead of 2.
    player.wire().clearSeen();
    ASSERT_TRUE(player.queue());
    int comes = 0;
    for (const auto& p : player.wire().seen()) comes += p.sub == SUB_GR_USER_COME;
    EXPECT_EQ(comes, 2);  // the two bots
    EXPECT_LT(player.chair(), 3);
    // The player's own status is the last of the seating.
    CMD_GR_UserStatus last;
    // queue() returns on the player's own status, so the last packet seen is the one that ended
    // it.
    const auto& seatPacket = player.wire().seen().back();
    ASSERT_TRUE(CMD_GR_UserStatus::decode(seatPacket.payload.data(), seatPacket.payload.size(), last));
    EXPECT_EQ(last.dwUserID, id);
    EXPECT_EQ(last.cbUserStatus, US_SIT);

    player.wire().clearSeen();
    ASSERT_EQ(player.handshake().value_or(0xFF), GS_FREE);
    auto start = player.wire().waitFor(MDM_GF_GAME, SUB_S_GAME_START);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->payload.size(), CMD_S_GameStart::kSize);
    // sawSub() does not wait, so these two checks also require that the cell score and the notice
    // arrive no later than the game start.
    EXPECT_TRUE(sawSub(player.wire().seen(), MDM_GF_GAME, SUB_S_CELL_SCORE));
    EXPECT_TRUE(sawSub(player.wire().seen(), MDM_GF_FRAME, SUB_GF_SYSTEM_MESSAGE));
}

// Plays two hands and keeps its own account of the gold, adding each announced score and reward,
// to compare with the store at the end.
TEST_F(GameServerTest, WholeHandsSettleIntoTheStoreWithRewards)
{
    start();
    auto player = seatedPlayer("winner");
    int32_t expectedGold = 50000;
    for (int hand = 0; hand < 2; ++hand) {
        player->wire().clearSeen();
        // The handshake in seatedPlayer() has already started hand 0. The later one is started
        // here rather than through nextHand() because the body of the start signal is checked too.
        if (hand > 0) {
            player->wire().send(MDM_GF_FRAME, SUB_GF_NEXT_HAND);
            auto signal = player->wire().waitFor(MDM_GF_FRAME, SUB_GF_START_SIGNAL);
            ASSERT_TRUE(signal);
            ASSERT_TRUE(CMD_GF_StartSignal::isRaiseHand(signal->payload.data(), signal->payload.size()));
            player->wire().send(MDM_GF_FRAME, SUB_GF_USER_READY);
        }
        auto end = player->playHand(GameClient::Style::TakeEverything);
        ASSERT_TRUE(end) << "hand " << hand;
        // What the players win and lose does not cancel out: the hand's expense is missing from
        // the sum.
        EXPECT_EQ(scoreSum(*end), -end->lExpense);
        expectedGold += end->lGameScore[player->chair()];
        // The new score and the fragment info follow the game end. Reading them here leaves the
        // wire at the rewards when the loop is over.
        auto score = player->wire().waitFor(MDM_GR_USER, SUB_GR_USER_SCORE);
        ASSERT_TRUE(score);
        ASSERT_TRUE(player->wire().waitFor(MDM_GR_USER, SUB_GR_FRAGMENT_INFO));
    }
    // The second hand wins a gift box and completes the task.
    ASSERT_TRUE(player->wire().waitFor(MDM_GR_USER, SUB_GR_GIFT_BOX_WON));
    // The waits follow the order in which the server sends: gift box, task, then the system
    // message. A system message awaited before the task could be a different one.
    auto task = player->wire().waitFor(MDM_GF_GAME, SUB_S_TASK);
    ASSERT_TRUE(task);
    auto notice = player->wire().waitFor(MDM_GF_FRAME, SUB_GF_SYSTEM_MESSAGE);
    ASSERT_TRUE(notice);
    CMD_GR_SystemMessage message;
    ASSERT_TRUE(CMD_GR_SystemMessage::decode(notice->payload.data(), notice->payload.size(), message));
    EXPECT_EQ(message.wType, SMT_TASK_COMPLETE);
    // The task reward is already paid with the hand, without a request from the client, so it
    // belongs in the expected gold.
    expectedGold += options.config.economy.taskRewardGold;

    player->wire().send(MDM_GR_USER, SUB_GR_OPEN_GIFT_BOX);
    auto opened = player->wire().waitFor(MDM_GR_USER, SUB_GR_OPEN_GIFT_BOX_OK);
    ASSERT_TRUE(opened);
    CMD_GR_OpenGiftBoxOk reward;
    ASSERT_TRUE(CMD_GR_OpenGiftBoxOk::decode(opened->payload.data(), opened->payload.size(), reward));
    // The server decides what the box holds. A reward of another kind leaves the gold as it is.
    if (reward.dwRewardType == GIFT_REWARD_GOLD) expectedGold += static_cast<int32_t>(reward.dwMoneyNum);
    // Two hands at two games per box won a single box, so a second opening must fail.
    player->wire().send(MDM_GR_USER, SUB_GR_OPEN_GIFT_BOX);
    EXPECT_TRUE(player->wire().waitFor(MDM_GR_USER, SUB_GR_OPEN_GIFT_BOX_FAIL));
    // 50000 plus two hand scores, the task reward and, if the box held gold, its amount.
    EXPECT_EQ(host.store().findByName("winner")->gold, expectedGold);
}

// The player starts with exactly the gold of the first level threshold, so losing the hand takes
// him under it. The seed and the passing style have to produce that loss.
TEST_F(GameServerTest, LosingBelowTheFirstLevelSendsTheDemotionBeforeTheGameEnd)
{
    start();
    auto player = seatedPlayer("poor", options.config.economy.levelThresholds[0]);
    auto end = player->playHand(GameClient::Style::PassEverything);
    ASSERT_TRUE(end);
    const auto& seen = player->wire().seen();
    // The same message id carries other kinds of record, so the first byte decides which one this
    // is. The size is compared before it, so an empty payload is never indexed.
    auto notice = std::find_if(seen.begin(), seen.end(), [](const Packet& p) {
        return p.main == MDM_GF_GAME && p.sub == SUB_S_CELL_SCORE && p.payload.size() == CMD_S_CellScore::kSize &&
            p.payload[0] == CELL_KIND_LEVEL_DOWN;
    });
    ASSERT_NE(notice, seen.end());
    CMD_S_CellScore record;
    ASSERT_TRUE(CMD_S_CellScore::decode(notice->payload.data(), notice->payload.size(), record));
    // The level before the hand and the one after it: down from 1 to 0.
    EXPECT_EQ(record.lValueA, 1);
    EXPECT_EQ(record.lValueB, 0);
    // playHand() stops reading at the game end, so anything else found in seen() arrived before
    // it.
    EXPECT_EQ(seen.back().sub, SUB_S_GAME_END);  // the notice came first

    // Bankrupt: relief gold once a day.
    player->wire().send(MDM_GR_USER, SUB_GR_DAY_GOLD_REQ);
    auto first = player->wire().waitFor(MDM_GR_USER, SUB_GR_DAY_GOLD_GET);
    ASSERT_TRUE(first);
    CMD_GR_DayGoldGet granted;
    ASSERT_TRUE(CMD_GR_DayGoldGet::decode(first->payload.data(), first->payload.size(), granted));
    EXPECT_EQ(granted.cbResult, 0);
    EXPECT_EQ(granted.lGold, options.config.economy.reliefGold);
    player->wire().send(MDM_GR_USER, SUB_GR_DAY_GOLD_REQ);
    auto second = player->wire().waitFor(MDM_GR_USER, SUB_GR_DAY_GOLD_GET);
    ASSERT_TRUE(second);
    // The first byte is the result: 0 when the relief was granted, 1 when the same day's second
    // request is refused.
    EXPECT_EQ(second->payload[0], 1);
}

TEST_F(GameServerTest, ReconnectingMidHandGetsThePlaySceneAndFinishes)
{
    // Slow enough bots that the hand is still on when the player comes back.
    options.config.timing.botDelay = std::chrono::milliseconds(40);
    start();
    auto player = seatedPlayer("traveller");
    ASSERT_TRUE(player->wire().waitFor(MDM_GF_GAME, SUB_S_GAME_START));
    player->wire().disconnect();
    // Gives the server a moment to notice the closed connection before the same user logs in
    // again. It is half of one bot delay, so the hand hardly moves meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    auto finish = player->login();
    ASSERT_TRUE(finish);
    ASSERT_EQ(finish->sub, SUB_GR_LOGON_FINISH);
    ASSERT_NE(player->table(), INVALID_TABLE);  // still seated
    bool handOverMeanwhile = false;
    // The table pointer is used on the game thread alone and just a flag is carried out. An ASSERT
    // inside the lambda would leave the lambda and not the test, so the check follows after the
    // call.
    host.onGameThread([&](GameServer& server) {
        const Table* table = server.tableOf(host.store().findByName("traveller")->userId);
        handOverMeanwhile = !table || !table->isPlaying();
    });
    ASSERT_FALSE(handOverMeanwhile);
    // The first steps of handshake() are done by hand because that function drops the scene
    // packet, whose content is checked here.
    player->wire().send(MDM_GF_FRAME, SUB_GF_SCENE_REQUEST, {0});
    auto status = player->wire().waitFor(MDM_GF_FRAME, SUB_GF_GAME_STATUS);
    ASSERT_TRUE(status);
    auto scene = player->wire().waitFor(MDM_GF_FRAME, SUB_GF_GAME_SCENE);
    ASSERT_TRUE(scene);
    // The status decides how the scene is to be read: a playing table sends a CMD_S_StatusPlay.
    ASSERT_EQ(status->payload[0], GS_PLAYING);
    {
        ASSERT_EQ(scene->payload.size(), CMD_S_StatusPlay::kSize);
        CMD_S_StatusPlay play;
        ASSERT_TRUE(CMD_S_StatusPlay::decode(scene->payload.data(), scene->payload.size(), play));
        // cbCardIndex holds a count for each kind of card, so the sum is the size of the hand:
        // counts of 2, 1 and 3 make six cards. It must agree with the count the server gives for
        // the player's chair.
        int held = std::accumulate(play.cbCardIndex.begin(), play.cbCardIndex.end(), 0);
        EXPECT_EQ(held, play.cbUserCardCount[player->chair()]);
        EXPECT_LE(play.cbLeftCardCount, 19);
        // The hand is already running, so client-started follows the scene without ready or
        // start-game.
        player->wire().send(MDM_GF_GAME, SUB_C_CLIENT_STARTED);
        auto end = player->playHand(GameClient::Style::TakeEverything);
        ASSERT_TRUE(end);
        EXPECT_EQ(scoreSum(*end), -end->lExpense);
    }
}

// What a killed and restarted game process does, in-process: the login server and the store
// stay, the players are cut off, and the hand under way is gone with its stake freed, not paid.
TEST_F(GameServerTest, AGameServerKilledMidHandRestartsOnTheSameStoreWithTheHandUnpaid)
{
    // Slow bots keep the first hand unfinished until the server is stopped; otherwise it could
    // settle and change the gold.
    options.config.timing.botDelay = std::chrono::milliseconds(40);
    start();
    // Kept from before the stop, to check that nobody listens there and that the restarted server
    // comes back on the same port.
    const uint16_t port = host.gamePort();
    auto player = seatedPlayer("survivor", 30000);
    ASSERT_TRUE(player->wire().waitFor(MDM_GF_GAME, SUB_S_GAME_START));
    // The stake held is the player's whole gold, not a part of it. Holding leaves the gold itself
    // unchanged.
    EXPECT_EQ(host.store().findByName("survivor")->heldGold, 30000) << "the hand holds the stake";

    host.stopGameServer();
    EXPECT_FALSE(host.isGameServerRunning());
    EXPECT_TRUE(player->wire().closedByServer());
    ScriptedClient refused;
    EXPECT_FALSE(refused.connect(port)) << "nobody listens on the game port";
    bool ran = false;
    // The call returns without running the function, so a caller that reads results from it must
    // give them a start value.
    host.onGameThread([&](GameServer&) { ran = true; });
    EXPECT_FALSE(ran) << "a stopped server runs nothing, and nobody waits for it";
    ScriptedClient login;
    EXPECT_TRUE(login.connect(host.loginPort())) << "the login server stays";

    std::string error;
    ASSERT_TRUE(host.restartGameServer(error)) << error;
    EXPECT_EQ(host.gamePort(), port);
    // One copy of the account serves the three checks below, so they all describe the same moment.
    const Account account = *host.store().findByName("survivor");
    EXPECT_EQ(account.gold, 30000) << "the lost hand moved nothing";
    EXPECT_EQ(account.heldGold, 0) << "and holds nothing any more";
    EXPECT_EQ(account.gamesPlayed, 0);

    // The old table went with the old server, so the same client object logs in, queues and gets a
    // free table like a newcomer.
    auto finish = player->login();
    ASSERT_TRUE(finish && finish->sub == SUB_GR_LOGON_FINISH);
    ASSERT_TRUE(player->queue());
    ASSERT_EQ(player->handshake().value_or(0xFF), GS_FREE);
    auto end = player->playHand(GameClient::Style::TakeEverything);
    ASSERT_TRUE(end);
    // The second hand is settled in full on the untouched 30000; nothing of the lost hand shows up
    // in it.
    EXPECT_EQ(host.store().findByName("survivor")->gold, 30000 + end->lGameScore[player->chair()]);
}

TEST_F(GameServerTest, TheServerKeepsTheConnectionAliveAndDropsTheSilent)
{
    // The silence limit spans four keep-alive intervals, so one late answer does not cost the
    // connection.
    options.limits.keepAliveInterval = std::chrono::milliseconds(100);
    options.limits.silenceLimit = std::chrono::milliseconds(400);
    start();
    GameClient echoing(host, createUser("echo", 50000), digestOf("echo-pw"));
    ASSERT_TRUE(echoing.login());
    // Logged in and then left unread, so its keep-alives stay unanswered for the whole wait of the
    // other client.
    GameClient silent(host, createUser("mute", 50000), digestOf("mute-pw"));
    ASSERT_TRUE(silent.login());
    // The echoing client answers every keep-alive while it waits; the silent one never reads.
    EXPECT_FALSE(echoing.wire().next(std::chrono::milliseconds(900)));
    // About nine intervals fit into the wait; asking for two leaves room for a slow machine.
    EXPECT_GE(echoing.wire().keepAlivesEchoed(), 2u);
    EXPECT_FALSE(echoing.wire().closedByServer(std::chrono::milliseconds(10)));
    EXPECT_TRUE(silent.wire().closedByServer(std::chrono::milliseconds(1000)));
}

// Both requests go out before any reply is read, so the second can reach the server while the
// login is still being checked. It has to be kept until then, neither dropped nor treated as a
// request without login.
TEST_F(GameServerTest, ARequestSentRightBehindTheLoginIsAnsweredOnceTheLoginIs)
{
    start();
    const uint32_t userId = createUser("broke", 100);
    supporttest::ScriptedClient client;
    ASSERT_TRUE(client.connect(host.gamePort()));
    client.send(MDM_GR_LOGON, SUB_GR_LOGON_USERID, CMD_GR_LogonUserID{userId, digestOf("broke-pw")}.encode());
    client.send(MDM_GR_USER, SUB_GR_DAY_GOLD_REQ);
    ASSERT_TRUE(client.waitFor(MDM_GR_LOGON, SUB_GR_LOGON_FINISH));
    auto relief = client.waitFor(MDM_GR_USER, SUB_GR_DAY_GOLD_GET);
    ASSERT_TRUE(relief);
    EXPECT_EQ(relief->payload[0], 0);
    // The relief was paid to the account that the login in front of it named: 100 plus the relief
    // gold.
    EXPECT_EQ(host.store().findById(userId)->gold, 100 + options.config.economy.reliefGold);

    // Behind a refused login nothing is answered: the connection goes.
    supporttest::ScriptedClient guesser;
    ASSERT_TRUE(guesser.connect(host.gamePort()));
    guesser.send(MDM_GR_LOGON, SUB_GR_LOGON_USERID, CMD_GR_LogonUserID{userId, digestOf("wrong")}.encode());
    guesser.send(MDM_GR_USER, SUB_GR_DAY_GOLD_REQ);
    EXPECT_TRUE(guesser.closedByServer());
    // The connection is already closed at this point, so a very short wait is enough to see that
    // no answer came.
    EXPECT_EQ(guesser.waitFor(MDM_GR_USER, SUB_GR_DAY_GOLD_GET, std::chrono::milliseconds(10)), std::nullopt);
}

// Each rogue connection breaks one rule of the protocol and must be closed, while the seated
// player's hand, started beforehand, still ends with a correct result.
TEST_F(GameServerTest, AMisbehavingClientIsDroppedWhileAnotherTableFinishes)
{
    options.limits.maxPacketsPerSecond = 100;
    start();
    auto player = seatedPlayer("steady");

    // The name is there for the failure message, which otherwise could not tell which entry of the
    // list was not dropped.
    struct Attack {
        const char* name;
        std::function<void(ScriptedClient&)> send;
    };
    const Attack attacks[] = {
        {"request before login",
         [](ScriptedClient& c) { c.send(MDM_GR_USER, SUB_GR_USER_QUEUE, CMD_GR_UserQueue{}.encode()); }},
        {"login of the wrong size",
         [](ScriptedClient& c) { c.send(MDM_GR_LOGON, SUB_GR_LOGON_USERID, std::vector<uint8_t>(47)); }},
        {"garbage bytes", [](ScriptedClient& c) { c.sendRaw(std::vector<uint8_t>(200, 0xEE)); }},
        {"oversized header",
         [](ScriptedClient& c) {
             c.sendRaw({0x66, 0, 0xFF, 0xFF, 1, 2, 3, 4});
         }},
        {"flood",
         [](ScriptedClient& c) {
             // Three times the 100 packets per second allowed above, sent without a pause.
             for (int i = 0; i < 300; ++i)
                 c.send(MDM_GR_LOGON, SUB_GR_LOGON_USERID, CMD_GR_LogonUserID{1, "x"}.encode());
         }},
    };
    // A new connection for each entry, because the one before has been closed by the server.
    for (const auto& attack : attacks) {
        ScriptedClient rogue;
        ASSERT_TRUE(rogue.connect(host.gamePort()));
        attack.send(rogue);
        EXPECT_TRUE(rogue.closedByServer()) << attack.name;
    }
    // This client is past the login, so its malformed request reaches the game messages, unlike
    // the ones above. It has not queued.
    GameClient seated(host, createUser("rogue", 50000), digestOf("rogue-pw"));
    ASSERT_TRUE(seated.login());
    seated.wire().send(MDM_GF_GAME, SUB_C_OUT_CARD, {1, 2});  // a card request of two bytes
    EXPECT_TRUE(seated.wire().closedByServer());

    // The player's packets were left unread during the attacks; he picks them up here and plays to
    // the end.
    auto end = player->playHand(GameClient::Style::TakeEverything);
    ASSERT_TRUE(end);
    EXPECT_EQ(scoreSum(*end), -end->lExpense);
}

// The client claims chair 7, although chairs run from 0 to 2. The server puts in the real one,
// keeps the index, and sends the expression back to its sender as well.
TEST_F(GameServerTest, ExpressionsAreRelayedWithTheSendersRealChair)
{
    start();
    auto player = seatedPlayer("talker");
    player->wire().send(MDM_GF_GAME, SUB_GF_EXPRESSION, CMD_GF_EXPRESSION{2, 7, 3}.encode());
    auto relayed = player->wire().waitFor(MDM_GF_GAME, SUB_GF_EXPRESSION);
    ASSERT_TRUE(relayed);
    CMD_GF_EXPRESSION expression;
    ASSERT_TRUE(CMD_GF_EXPRESSION::decode(relayed->payload.data(), relayed->payload.size(), expression));
    EXPECT_EQ(expression.wChairID, player->chair());
    EXPECT_EQ(expression.wIndex, 3);
}

TEST_F(GameServerTest, TheSameSeedDealsTheSameFirstHand)
{
    // Each call runs a host of its own on an in-memory database, so no account or finished hand
    // from an earlier call can influence the deal. The fixture's own host is not started.
    auto firstDeal = [&](uint64_t seed) {
        ServerHost seeded;
        ServerHostOptions seededOptions = options;
        seededOptions.config.seed = seed;
        seededOptions.databasePath = ":memory:";
        std::string error;
        EXPECT_TRUE(seeded.start(seededOptions, error)) << error;
        NewAccount account = supporttest::testAccount("dealt", "pw");
        account.gold = 50000;
        const uint32_t id = supporttest::createAccount(seeded.store(), account);
        GameClient client(seeded, id, digestOf("pw"));
        EXPECT_TRUE(client.login());
        EXPECT_TRUE(client.queue());
        EXPECT_TRUE(client.handshake());
        auto start = client.wire().waitFor(MDM_GF_GAME, SUB_S_GAME_START);
        seeded.stop();
        // An empty result stands for a hand that never started. The size check below catches it;
        // two empty results would otherwise compare as equal.
        return start ? start->payload : std::vector<uint8_t>{};
    };
    auto first = firstDeal(77);
    ASSERT_EQ(first.size(), CMD_S_GameStart::kSize);
    EXPECT_EQ(first, firstDeal(77));
    // Rules out that the deals agree merely because the seed is ignored.
    EXPECT_NE(first, firstDeal(78));
}

// Logs a second user in over a connection that already has one. The server must close it and leave
// neither of the two online. Twenty rounds with new accounts give a fault that depends on timing
// more chances to show.
TEST_F(GameServerTest, ASecondLoginOnOneConnectionIsRefusedAndLeavesNobodyOnline)
{
    start();
    for (int round = 0; round < 20; ++round) {
        const std::string a = "first" + std::to_string(round), b = "second" + std::to_string(round);
        const uint32_t idA = createUser(a, 5000), idB = createUser(b, 5000);
        ScriptedClient client;
        ASSERT_TRUE(client.connect(host.gamePort()));
        client.send(MDM_GR_LOGON, SUB_GR_LOGON_USERID, CMD_GR_LogonUserID{idA, digestOf(a + "-pw")}.encode());
        ASSERT_TRUE(client.waitFor(MDM_GR_LOGON, SUB_GR_LOGON_FINISH));
        // Removes the first login's finish, so that one found below can only belong to the second.
        client.clearSeen();
        client.send(MDM_GR_LOGON, SUB_GR_LOGON_USERID, CMD_GR_LogonUserID{idB, digestOf(b + "-pw")}.encode());
        EXPECT_TRUE(client.closedByServer()) << round;
        EXPECT_FALSE(sawSub(client.seen(), MDM_GR_LOGON, SUB_GR_LOGON_FINISH));
    }
    // The server handles a closed connection in its own time, so the count is polled for up to a
    // second, 100 times 10 ms, before it is checked.
    for (int wait = 0; wait < 100 && onlineCount() > 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(onlineCount(), 0u);
    // The first user of the last round was logged out with the connection and comes back as usual.
    GameClient again(host, host.store().findByName("first19")->userId, digestOf("first19-pw"));
    auto finish = again.login();
    ASSERT_TRUE(finish);
    EXPECT_EQ(finish->sub, SUB_GR_LOGON_FINISH);
    EXPECT_EQ(onlineCount(), 1u);
}

// The whole gold is held as the stake while a hand runs, so a present is refused until the hand is
// settled. Three hands check this, and a last one shows that a present between hands does go
// through and lowers what can be lost.
TEST_F(GameServerTest, GoldGivenAwayDuringAHandCannotDodgeItsLoss)
{
    options.config.economy.handsPerTask = 0;  // only the hands move gold
    start();
    const uint32_t id = createUser("dodger", 50000);
    createUser("alt", 5000);
    GameClient player(host, id, digestOf("dodger-pw"));
    ASSERT_TRUE(player.login());
    ASSERT_TRUE(player.queue());
    ASSERT_TRUE(player.handshake());
    int32_t told = 0;
    for (int hand = 0; hand < 3; ++hand) {
        if (hand > 0) nextHand(player);
        // The present must fall into a running hand, so the game start is awaited before it is
        // tried.
        ASSERT_TRUE(player.wire().waitFor(MDM_GF_GAME, SUB_S_GAME_START)) << hand;
        // The text says that gold cannot be given while a hand is in progress.
        EXPECT_EQ(present(id, "dodger-pw", "alt", 100), "牌局进行中，金币暂时不能赠送") << hand;
        auto end = player.playHand(GameClient::Style::PassEverything);
        ASSERT_TRUE(end) << hand;
        // Adds up what the game ends announced. After each hand the store must show 50000 plus
        // this sum, with nothing missing through the refused present.
        told += end->lGameScore[player.chair()];
        EXPECT_EQ(host.store().findById(id)->gold, 50000 + told) << hand;
    }
    // Confirms that the player really lost overall; otherwise the test would say nothing about
    // dodging a loss.
    EXPECT_LT(told, 0);

    // Between hands the gold is his to give, and the next hand starts from what is left.
    const int32_t left = host.store().findById(id)->gold;
    // Gives away everything but 2000: with 49000 left, the present is 47000.
    ASSERT_EQ(present(id, "dodger-pw", "alt", static_cast<uint32_t>(left - 2000)), "赠送成功");
    nextHand(player);
    auto cell = player.wire().waitFor(MDM_GF_GAME, SUB_S_CELL_SCORE);
    ASSERT_TRUE(cell);
    CMD_S_CellScore record;
    ASSERT_TRUE(CMD_S_CellScore::decode(cell->payload.data(), cell->payload.size(), record));
    // The stake level of the new hand follows the 2000 that remain and not the gold he sat down
    // with.
    EXPECT_EQ(record.lValueA, options.config.economy.cellScores[levelOfGold(options.config.economy, 2000)]);
    auto end = player.playHand(GameClient::Style::PassEverything);
    ASSERT_TRUE(end);
    // The loss is limited to what he has: at a score of -2000 the store ends at 0, never below.
    EXPECT_GE(end->lGameScore[player.chair()], -2000);
    EXPECT_EQ(host.store().findById(id)->gold, 2000 + end->lGameScore[player.chair()]);
}

// Storage fails twice, once before a hand and once during one. In the first case no hand may
// start; in the second the hand is played out but moves no gold, and the player is told so.
TEST_F(GameServerTest, AHandThatCannotBeRecordedIsNotStartedOrSaysSo)
{
    start();
    const uint32_t id = createUser("unlucky", 50000);
    GameClient player(host, id, digestOf("unlucky-pw"));
    ASSERT_TRUE(player.login());
    ASSERT_TRUE(player.queue());
    {
        // Writes fail for as long as this object lives, so the braces mark the exact span of the
        // failure.
        servertest::FullDisk full;
        // The handshake itself still succeeds. The failure shows when ready and start-game, sent
        // at its end, should start the hand.
        ASSERT_EQ(player.handshake().value_or(0xFF), GS_FREE);
        auto message = player.wire().waitFor(MDM_GF_FRAME, SUB_GF_SYSTEM_MESSAGE);
        ASSERT_TRUE(message);
        EXPECT_FALSE(player.wire().waitFor(MDM_GF_GAME, SUB_S_GAME_START, std::chrono::milliseconds(200)));
    }
    EXPECT_GE(lines.containing("the stake cannot be held"), 1u);

    player.wire().clearSeen();
    // The player is still seated, so another ready is enough to start the hand once storage works
    // again.
    player.wire().send(MDM_GF_FRAME, SUB_GF_USER_READY);
    ASSERT_TRUE(player.wire().waitFor(MDM_GF_GAME, SUB_S_GAME_START));
    std::optional<CMD_S_GameEnd> end;
    {
        servertest::FullDisk full;
        // The stake was held before this failure, so the hand can run; it is the settlement at its
        // end that fails.
        end = player.playHand(GameClient::Style::PassEverything);
        ASSERT_TRUE(end);
        // The fragment info comes after the game end, so reading up to it brings the notice about
        // the lost result into seen().
        EXPECT_TRUE(player.wire().waitFor(MDM_GR_USER, SUB_GR_FRAGMENT_INFO));
    }
    // The announced score is 0 and not the played one, so that the client shows the same gold as
    // the store.
    EXPECT_EQ(end->lGameScore[player.chair()], 0);
    bool toldNotRecorded = false;
    // Other notices use the same message, so all of them are compared and one match is enough.
    for (const Packet& p : player.wire().seen()) {
        CMD_GR_SystemMessage message;
        if (p.main == MDM_GF_FRAME && p.sub == SUB_GF_SYSTEM_MESSAGE &&
            CMD_GR_SystemMessage::decode(p.payload.data(), p.payload.size(), message))
            toldNotRecorded |= gbToUtf8(message.szText) == "数据保存失败，本局结果未能记录，金币没有变动";
    }
    EXPECT_TRUE(toldNotRecorded);
    EXPECT_GE(lines.containing("storage error in recording a hand"), 1u);
    EXPECT_GE(lines.containing("could not be recorded"), 1u);
    EXPECT_EQ(host.store().findById(id)->gold, 50000);
    EXPECT_EQ(host.store().findById(id)->gamesPlayed, 0);

    // The stake of the hand that moved nothing is freed once he leaves the table.
    createUser("friend", 5000);
    player.wire().disconnect();
    // The server has to work through the disconnect before the stake is free; a present sent too
    // early would still be refused.
    for (int wait = 0; wait < 100 && onlineCount() > 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(present(id, "unlucky-pw", "friend", 100), "赠送成功");
}

// Taking the box and paying its content must succeed or fail as one. The content is made unpayable
// three times, and the box count must come through unchanged.
TEST_F(GameServerTest, AGiftBoxIsTakenOnlyTogetherWithItsReward)
{
    start();
    const uint32_t id = createUser("boxer", 50000);
    file.run("UPDATE accounts SET gift_boxes = 2 WHERE user_id = " + std::to_string(id));
    // Whatever the box holds, paying it fails, as a write to a broken disk would.
    file.run(
        "CREATE TRIGGER broken_gold BEFORE UPDATE OF gold, coupons ON accounts "
        "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;"
        "CREATE TRIGGER broken_fragment BEFORE INSERT ON fragments BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;");
    GameClient player(host, id, digestOf("boxer-pw"));
    ASSERT_TRUE(player.login());
    // Three attempts on two boxes: if a failed opening used one up, they would be gone before the
    // last.
    for (int attempt = 0; attempt < 3; ++attempt) {
        player.wire().send(MDM_GR_USER, SUB_GR_OPEN_GIFT_BOX);
        auto failed = player.wire().waitFor(MDM_GR_USER, SUB_GR_OPEN_GIFT_BOX_FAIL);
        ASSERT_TRUE(failed) << attempt;
        CMD_GR_OpenGiftBoxFail message;
        ASSERT_TRUE(CMD_GR_OpenGiftBoxFail::decode(failed->payload.data(), failed->payload.size(), message));
        // The text separates a storage failure from an opening refused because there is no box,
        // which comes as the same message.
        EXPECT_EQ(gbToUtf8(message.szMessage), "数据保存失败，请稍后再试");
    }
    EXPECT_EQ(host.store().findById(id)->giftBoxes, 2);

    file.run("DROP TRIGGER broken_gold; DROP TRIGGER broken_fragment;");
    player.wire().send(MDM_GR_USER, SUB_GR_OPEN_GIFT_BOX);
    ASSERT_TRUE(player.wire().waitFor(MDM_GR_USER, SUB_GR_OPEN_GIFT_BOX_OK));
    EXPECT_EQ(host.store().findById(id)->giftBoxes, 1);
}

// Guesses against one account are answered with a back-off after three failures, yet the owner
// must be able to log in while that back-off is still running.
TEST_F(GameServerTest, WrongGameLoginsBackOffButTheOwnerStillGetsIn)
{
    options.config.accounts.logins.failuresBeforeBackOff = 3;
    // A minute is far longer than the test takes, so the back-off cannot have run out when the
    // owner returns. The refusal delay of zero keeps the five guesses quick.
    options.config.accounts.logins.firstBackOff = std::chrono::minutes(1);
    options.config.accounts.logins.refusalDelay = std::chrono::milliseconds(0);
    start();
    const uint32_t id = createUser("owner", 50000);
    {
        // The owner logs in successfully before the guessing starts, and his client ends with this
        // scope.
        GameClient owner(host, id, digestOf("owner-pw"));
        ASSERT_EQ(owner.login()->sub, SUB_GR_LOGON_FINISH);
    }
    std::vector<std::string> answers;
    for (int guess = 0; guess < 5; ++guess) {
        ScriptedClient guesser;
        // The guesses come from another loopback address than the owner's connections, which name
        // none.
        ASSERT_TRUE(guesser.connect(host.gamePort(), "127.0.0.2"));
        guesser.send(MDM_GR_LOGON, SUB_GR_LOGON_USERID, CMD_GR_LogonUserID{id, digestOf("guess")}.encode());
        auto error = guesser.waitFor(MDM_GR_LOGON, SUB_GR_LOGON_ERROR);
        CMD_GR_LogonError record;
        ASSERT_TRUE(error && CMD_GR_LogonError::decode(error->payload.data(), error->payload.size(), record));
        answers.push_back(gbToUtf8(record.szErrorDescribe));
        EXPECT_TRUE(guesser.closedByServer());
    }
    const std::string wrong = "帐号或密码错误，请重新登录", backingOff = "尝试次数过多，请稍后再试";
    // Guesses 1 to 3 are told that the account or password is wrong; the third reaches the limit,
    // so 4 and 5 are told to try later.
    EXPECT_EQ(answers, (std::vector<std::string>{wrong, wrong, wrong, backingOff, backingOff}));
    for (int wait = 0; wait < 100 && onlineCount() > 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    GameClient owner(host, id, digestOf("owner-pw"));
    auto finish = owner.login();
    ASSERT_TRUE(finish);
    EXPECT_EQ(finish->sub, SUB_GR_LOGON_FINISH);
}

// Covers a table of two humans and one bot: waiting for the second player, shared seating, relayed
// expressions and the settlement of both accounts.
TEST_F(GameServerTest, TwoPlayersWhoAskForATableAreSeatedTogetherAndHearEachOther)
{
    options.config.humansPerTable = 2;
    // A chance of 1 and no delay make the bot's answer to the phrase certain and immediate, so the
    // test can wait for it.
    options.config.talk.botExpressionChance = 1;
    options.config.talk.botAnswerDelay = std::chrono::milliseconds(0);
    start();
    auto first = std::make_unique<GameClient>(host, createUser("first", 50000), digestOf("first-pw"));
    auto second = std::make_unique<GameClient>(host, createUser("second", 50000), digestOf("second-pw"));
    ASSERT_TRUE(first->login());
    ASSERT_TRUE(second->login());
    // The first waits for a second player; then both sit at one table with one bot.
    first->wire().send(MDM_GR_USER, SUB_GR_USER_QUEUE, CMD_GR_UserQueue{QUEUE_JOIN}.encode());
    // One player is not enough for a table that asks for two, so no status may arrive yet.
    EXPECT_FALSE(first->wire().waitFor(MDM_GR_USER, SUB_GR_USER_STATUS, std::chrono::milliseconds(300)));
    ASSERT_TRUE(second->queue());
    // The second player's arrival has seated both. This call reads the first one's status, which
    // sets his table() and chair(); the join it sends again is not what seats him.
    ASSERT_TRUE(first->queue());
    EXPECT_EQ(second->table(), first->table());
    EXPECT_NE(second->chair(), first->chair());
    ASSERT_EQ(first->handshake().value_or(0xFF), GS_FREE);
    ASSERT_EQ(second->handshake().value_or(0xFF), GS_FREE);
    // A set of ids, so a user announced twice counts once. The three are the first player himself,
    // from his login, the second player and the bot.
    std::set<uint32_t> comers;
    for (const Packet& p : first->wire().seen()) {
        CMD_GR_UserCome come;
        if (p.sub == SUB_GR_USER_COME && CMD_GR_UserCome::decode(p.payload.data(), p.payload.size(), come))
            comers.insert(come.dwUserID);
    }
    EXPECT_EQ(comers.size(), 3u);

    // A phrase of one reaches the other with his chair, and a bot answers it with a face.
    second->wire().send(MDM_GF_GAME, SUB_GF_EXPRESSION, CMD_GF_EXPRESSION{2, 0, 4}.encode());
    CMD_GF_EXPRESSION heard, answer;
    auto relayed = first->wire().waitFor(MDM_GF_GAME, SUB_GF_EXPRESSION);
    ASSERT_TRUE(relayed && CMD_GF_EXPRESSION::decode(relayed->payload.data(), relayed->payload.size(), heard));
    // The phrase was sent with chair 0 in it; what arrives carries the sender's real chair.
    EXPECT_EQ(heard.wChairID, second->chair());
    EXPECT_EQ(heard.wKind, 2);
    EXPECT_EQ(heard.wIndex, 4);
    // The relayed phrase has been taken off the wire by the wait above, so this one gets the next
    // expression, the bot's.
    auto answered = first->wire().waitFor(MDM_GF_GAME, SUB_GF_EXPRESSION);
    ASSERT_TRUE(answered && CMD_GF_EXPRESSION::decode(answered->payload.data(), answered->payload.size(), answer));
    EXPECT_EQ(answer.wKind, 1);
    // Neither human's chair, so with three at the table it is the bot's.
    EXPECT_NE(answer.wChairID, first->chair());
    EXPECT_NE(answer.wChairID, second->chair());

    // Both play the hand out, and both are settled in the store.
    std::optional<CMD_S_GameEnd> ends[2];
    // Both must answer at the same time, since a hand stands still on the turn of a client that is
    // not reading. Each thread uses its own client and its own element of ends, and the results
    // are checked after join().
    std::thread other([&] { ends[1] = second->playHand(GameClient::Style::PassEverything); });
    ends[0] = first->playHand(GameClient::Style::TakeEverything);
    other.join();
    ASSERT_TRUE(ends[0] && ends[1]);
    // Both clients were told the same scores, so ends[0] can serve for both accounts below.
    EXPECT_EQ(ends[0]->lGameScore, ends[1]->lGameScore);
    EXPECT_EQ(host.store().findByName("first")->gold, 50000 + ends[0]->lGameScore[first->chair()]);
    EXPECT_EQ(host.store().findByName("second")->gold, 50000 + ends[0]->lGameScore[second->chair()]);
}

// Settings are chosen so that a single hand sets off each of the room's messages, which are then
// sorted by kind and checked.
TEST_F(GameServerTest, TheRoomTellsTheTableNoticesTasksBigWinsMatchesAndTheBotsFaces)
{
    options.config.seed = 1;  // a hand a bot wins
    // With a threshold of 1 gold a win of any size is announced as a big one, and a match offer is
    // due after each hand.
    options.config.talk.bigWinnerGold = 1;
    options.config.talk.handsPerMatchOffer = 1;
    options.config.talk.botExpressionChance = 1;
    // Three hands per task instead of two, so that one hand yields a progress message and not a
    // completed task.
    options.config.economy.handsPerTask = 3;
    start();
    auto player = seatedPlayer("listener");
    auto end = player->playHand(GameClient::Style::TakeEverything);
    ASSERT_TRUE(end);
    // Everything of the hand is in seen(); what follows the game end is read from the wire.
    for (int i = 0; i < 12; ++i) player->wire().next(std::chrono::milliseconds(300));
    std::vector<CMD_GR_SystemMessage> messages;
    std::vector<CMD_S_Task> tasks;
    std::vector<CMD_GF_EXPRESSION> expressions;
    // Sorts the packets into three lists, each in order of arrival. A body that does not decode
    // fails the test at once.
    for (const Packet& p : player->wire().seen()) {
        if (p.main == MDM_GF_FRAME && p.sub == SUB_GF_SYSTEM_MESSAGE) {
            CMD_GR_SystemMessage message;
            ASSERT_TRUE(CMD_GR_SystemMessage::decode(p.payload.data(), p.payload.size(), message));
            messages.push_back(message);
        } else if (p.main == MDM_GF_GAME && p.sub == SUB_S_TASK) {
            CMD_S_Task task;
            ASSERT_TRUE(CMD_S_Task::decode(p.payload.data(), p.payload.size(), task));
            tasks.push_back(task);
        } else if (p.main == MDM_GF_GAME && p.sub == SUB_GF_EXPRESSION) {
            CMD_GF_EXPRESSION expression;
            ASSERT_TRUE(CMD_GF_EXPRESSION::decode(p.payload.data(), p.payload.size(), expression));
            expressions.push_back(expression);
        }
    }
    // Notices, big wins and global messages share one message id and differ in wType, so they are
    // counted by type.
    auto ofType = [&](uint16_t type) {
        return std::count_if(messages.begin(), messages.end(), [type](const auto& m) { return m.wType == type; });
    };
    // The hand's notice, the first of the room's.
    ASSERT_EQ(ofType(SMT_NOTICE), 1);
    // The search cannot come up empty, because the count above has been asserted to be 1.
    EXPECT_EQ(
        gbToUtf8(std::find_if(messages.begin(), messages.end(), [](const auto& m) { return m.wType == SMT_NOTICE; })
                     ->szText),
        options.config.talk.handNotices.front());
    // One hand of three: the task's progress.
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].dwKind, CMD_S_Task::kProgress);
    // One hand played out of the three configured above.
    EXPECT_EQ(tasks[0].dwValueA, 1u);
    EXPECT_EQ(tasks[0].dwValueB, 3u);
    EXPECT_EQ(ofType(SMT_GLOBAL), 1);
    // Both bots speak after the hand: the winner with a face, a loser with a phrase.
    EXPECT_EQ(expressions.size(), 2u);
    // The player sends no expression, so both must come from the bots. Kind 1 is the winner's face
    // and kind 2 the loser's phrase.
    for (const auto& expression : expressions) {
        EXPECT_NE(expression.wChairID, player->chair());
        EXPECT_EQ(expression.wKind, expression.wChairID == end->wWinUser ? 1 : 2);
    }
    // Checks that the chosen seed gives a hand with a winner, and makes it certain that wWinUser
    // is a valid index into the scores below.
    ASSERT_NE(end->wWinUser, INVALID_CHAIR);
    ASSERT_EQ(ofType(SMT_BIG_WINNER), 1);
    // Collects the digits of the announcement to get the amount without depending on its wording:
    // a win of 120 must leave "120". This holds as long as the text, including the winner's name,
    // contains no other digits.
    std::string digits;
    for (char c : std::find_if(messages.begin(), messages.end(), [](const auto& m) {
                      return m.wType == SMT_BIG_WINNER;
                  })->szText)
        if (c >= '0' && c <= '9') digits += c;
    EXPECT_EQ(digits, std::to_string(end->lGameScore[end->wWinUser]));
}
