// The room frame fed crafted game-server packets, with its answers read by a loopback far end
// that speaks the packet format: users and pending statuses, the player's seat and the
// handshake, rewards, system and frame messages, and the length rule of every handler.

#include <arpa/inet.h>

#include "SessionFixture.h"
#include "core/GameServer.h"
#include "core/Notifications.h"
#include "core/Payloads.h"
#include "protocol/DescribedFields.h"
#include "protocol/GameProtocol.h"
#include "protocol/RoomProtocol.h"
#include "server/common/GbText.h"
#include "tests/net/Loopback.h"

namespace sessiontest {
namespace {

using namespace protocol;

// Passes game-server packets to the client's handlers and checks three outcomes: the room's users
// and the player's record, the notices posted to the screens, and the packets the client sends
// back, read by peer over a loopback connection. SetUp connects and logs in before it installs the
// player, and takes the login packet off the connection. Because sent() consumes the answers, an
// expected one has to be read before a later check for silence. The player's balances live both in
// the global record and in his room item, so tests look at the two.
constexpr uint32_t kMe = 10;
constexpr uint16_t kMyTable = 5;

Bytes status(uint32_t userId, uint16_t table, uint16_t chair, uint8_t value)
{
    CMD_GR_UserStatus record;
    record.dwUserID = userId;
    record.wTableID = table;
    record.wChairID = chair;
    record.cbUserStatus = value;
    return record.encode();
}

// The defaults describe a user with no table and no chair; 7000 gold differs from the 1000 that
// SetUp gives, which shows whose figures were applied.
Bytes come(uint32_t userId, uint16_t table = 0xFFFF, uint16_t chair = 0xFFFF, uint8_t value = US_FREE)
{
    CMD_GR_UserCome record;
    record.dwUserID = userId;
    record.wFaceID = 4;
    record.wTableID = table;
    record.wChairID = chair;
    record.cbUserStatus = value;
    record.lGold = 7000;
    record.szName = zipai_server::utf8ToGb("用户" + std::to_string(userId));
    return record.encode();
}

Bytes systemMessage(uint16_t type, const std::string& text)
{
    CMD_GR_SystemMessage message;
    message.wType = type;
    message.szText = text;
    return message.encode();
}

// One packet as the far end read it; equality covers both command numbers and the whole payload,
// so comparing lists of them also checks their order.
struct Sent {
    uint16_t main, sub;
    Bytes payload;
    bool operator==(const Sent& other) const
    {
        return main == other.main && sub == other.sub && payload == other.payload;
    }
};

// GoogleTest prints a failed comparison through this operator; it gives the payload's size, not
// its bytes.
std::ostream& operator<<(std::ostream& out, const Sent& sent)
{
    return out << sent.main << "/" << sent.sub << " (" << sent.payload.size() << " bytes)";
}

class RoomFrameTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        ::tagGameServer entry;
        entry.wKindID = 500;
        entry.wServerPort = static_cast<uint16_t>(listener.port());
        entry.dwServerAddr = htonl(INADDR_LOOPBACK);
        // The list goes in first because connectGameServer takes its address and port from a
        // listed server.
        ASSERT_EQ(fromLoginServer(MDM_GP_SERVER_LIST, SUB_GP_LIST_SERVER, entry.encode()), 1);
        ASSERT_EQ(dispatch().connectGameServer(), 1);
        peer = std::make_unique<nettest::Peer>(listener.accept());
        ASSERT_TRUE(peer->valid());
        ASSERT_EQ(dispatch().sendLoginPacket(), 1);  // the connection's first packet
        // Takes the login packet off the connection, so the tests see just the answers to their
        // own packets.
        ASSERT_EQ(peer->receive(1).size(), 1u);

        auto player = std::make_unique<tagGlobalUserData>();
        player->dwUserID = kMe;
        player->lGold = 1000;
        player->lCoupon = 10;
        g_GlobalUnits.setGolbalUserData(player.release());
        // The room item is a second holder of the balances beside the global record; both start at
        // 1000 and 10, so that a reward applied to one alone is noticed.
        auto item = std::make_unique<CUserItem>();
        item->cleanData();
        item->getUserData()->dwUserID = kMe;
        item->getUserData()->lGold = 1000;
        item->getUserData()->lCoupon = 10;
        // release() ends the unique_ptr's hold, so from here the item is the room's, until reset()
        // drops it.
        room().setMeUserItem(item.release());
        // Marks the table as existing, without which player updates are not posted.
        dispatch().setGameStatus(true);

        for (const char* name :
             {notice::GBEVENT_UI_GAMEMESSAGE, notice::GBEVENT_UI_SCENEMESSAGE, notice::MSG_UI_UPDATE_USER_SCORE,
              notice::MSG_UI_OPEN_GIFTBOX_RET, notice::MSG_UI_DAY_GLOD_GET, notice::MSG_UI_ANS_MATCH})
            m_notices.watch(name);
        // Copies the user's data at the moment of the notice, because the room may change the user
        // right after it.
        m_notices.watchPayload<tagUserBuffer>(notice::MSG_UI_ANS_PLAYERUPDATE, [this](const tagUserBuffer& update) {
            updates.push_back(update.dwUserID);
            if (IUserItem* user = room().getUserItem(update.dwUserID)) seenAtUpdate.push_back(*user->getUserData());
        });
    }

    bool game(uint16_t main, uint16_t sub, const Bytes& payload) { return fromGameServer(main, sub, payload); }

    // Everything the client sent since the last call; a short wait when nothing is expected.
    std::vector<Sent> sent(std::size_t expected)
    {
        std::vector<Sent> out;
        // Even when nothing is expected the connection is read for a while, so an unwanted packet
        // appears in the result.
        for (const auto& p : peer->receive(expected, expected == 0 ? 50 : 2000))
            out.push_back({p.command.wMainCmdID, p.command.wSubCmdID, p.payload});
        return out;
    }

    // Brings the player in without a seat and then seats him, and takes the scene request this
    // causes off the connection so that later checks do not meet it.
    void seatMe(uint16_t chair = 1)
    {
        ASSERT_TRUE(game(MDM_GR_USER, SUB_GR_USER_COME, come(kMe)));
        ASSERT_TRUE(game(MDM_GR_USER, SUB_GR_USER_STATUS, status(kMe, kMyTable, chair, US_SIT)));
        ASSERT_EQ(sent(1), (std::vector<Sent>{{MDM_GF_FRAME, SUB_GF_SCENE_REQUEST, {0}}}));
    }

    nettest::Listener listener;
    std::unique_ptr<nettest::Peer> peer;
    std::vector<uint32_t> updates;
    // Gains an element only when the user is found in the room, so it can be shorter than updates.
    std::vector<tagUserData> seenAtUpdate;
};

TEST_F(RoomFrameTest, StatusBeforeTheUserComesIsAppliedWhenHeComes)
{
    EXPECT_TRUE(game(MDM_GR_USER, SUB_GR_USER_STATUS, status(20, 3, 0, US_SIT)));
    // The later status replaces the earlier one, so a single entry waits for user 20; US_NULL
    // leaves nothing to wait for.
    EXPECT_TRUE(game(MDM_GR_USER, SUB_GR_USER_STATUS, status(20, 4, 2, US_READY)));
    EXPECT_TRUE(game(MDM_GR_USER, SUB_GR_USER_STATUS, status(21, 4, 1, US_NULL)));  // dropped
    EXPECT_EQ(room().pendingStatusCount(), 1u);
    EXPECT_EQ(room().getUserItem(20), nullptr);

    // The record itself gives no table; the waiting status then sets table 4, chair 2 and
    // US_READY, and is used up.
    EXPECT_TRUE(game(MDM_GR_USER, SUB_GR_USER_COME, come(20)));
    IUserItem* user = room().getUserItem(20);
    ASSERT_NE(user, nullptr);
    const tagUserData& data = *user->getUserData();
    EXPECT_EQ(data.wTableID, 4);
    EXPECT_EQ(data.wChairID, 2);
    EXPECT_EQ(data.cbUserStatus, US_READY);
    EXPECT_STREQ(data.szName, "用户20");
    EXPECT_EQ(data.lGold, 7000);
    EXPECT_EQ(room().pendingStatusCount(), 0u);
    EXPECT_EQ(room().getUserItem(21), nullptr);

    // A user who comes again keeps one item, with the new record.
    EXPECT_TRUE(game(MDM_GR_USER, SUB_GR_USER_COME, come(20, 8, 0, US_PLAY)));
    EXPECT_EQ(room().userCount(), 1u);
    EXPECT_EQ(room().getUserItem(20)->getTableID(), 8);
    EXPECT_TRUE(sent(0).empty());
}

TEST_F(RoomFrameTest, UserRecordTakesTheHeaderAndTheDescribedTexts)
{
    CMD_GR_UserCome record;
    record.dwUserID = 30;
    record.dwUserValue1 = 11;
    record.dwUserValue4 = 44;
    record.cbUserValue2 = 7;
    record.dwUserValue7 = 77;
    // The play count is their sum: 3 + 4 + 0 + 1 = 8.
    record.lGameCount = {3, 4, 0, 1};
    record.lUserValue8 = 88;
    record.lMatchScore = -5;
    record.dwUserValue6 = 66;
    Bytes bytes = record.encode();
    // Cuts off whatever the encoder wrote after the fixed part, so the fields appended below are
    // the only ones there.
    bytes.resize(CMD_GR_UserCome::kFixedSize);
    // A text over its limit is passed over and the fields after it are still read; TEXT3 ahead of
    // TEXT2 shows that their order does not matter.
    ByteWriter fields;
    writeDescribedText(fields, DTP_USER_NAME, zipai_server::utf8ToGb("王五"));
    writeDescribedText(fields, DTP_USER_TEXT4, "123456789");  // over its limit of 7: skipped
    writeDescribedText(fields, DTP_USER_TEXT1, "one");
    writeDescribedText(fields, DTP_USER_TEXT3, "three");
    writeDescribedText(fields, DTP_USER_TEXT2, "two");
    writeDescribedText(fields, DTP_TABLE_TEXT, std::string(40, 'x'));  // over its limit: skipped
    bytes.insert(bytes.end(), fields.data().begin(), fields.data().end());  // and no end mark
    ASSERT_TRUE(game(MDM_GR_USER, SUB_GR_USER_COME, bytes));

    IUserItem* user = room().getUserItem(30);
    ASSERT_NE(user, nullptr);
    const tagUserData& data = *user->getUserData();
    EXPECT_EQ(data.dwUserValue1, 11u);
    EXPECT_EQ(data.dwUserValue4, 44u);
    EXPECT_EQ(data.cbUserValue2, 7);
    EXPECT_EQ(data.dwUserValue7, 77u);
    EXPECT_EQ(user->getUserPlayCount(), 8);
    EXPECT_EQ(data.lUserValue8, 88);
    EXPECT_EQ(data.lMatchScore, -5);
    EXPECT_EQ(data.dwUserValue6, 66u);
    EXPECT_STREQ(data.szName, "王五");
    EXPECT_STREQ(data.szUserText1, "one");
    EXPECT_STREQ(data.szUserText2, "two");
    EXPECT_STREQ(data.szUserText3, "three");
    EXPECT_STREQ(data.szUserText4, "");
    EXPECT_STREQ(data.szTableText, "");
}

TEST_F(RoomFrameTest, OwnStatusStartsTheHandshakeOnlyWhenTheSeatChanges)
{
    ASSERT_TRUE(game(MDM_GR_USER, SUB_GR_USER_COME, come(kMe)));
    // The player's own item and his entry among the users are one object, so a change made through
    // either is seen through both.
    EXPECT_EQ(room().getMeUserItem(), room().getUserItem(kMe));

    EXPECT_TRUE(game(MDM_GR_USER, SUB_GR_USER_STATUS, status(kMe, 0xFFFF, 0xFFFF, US_FREE)));
    EXPECT_TRUE(sent(0).empty());
    EXPECT_TRUE(game(MDM_GR_USER, SUB_GR_USER_STATUS, status(kMe, kMyTable, 1, US_SIT)));
    EXPECT_EQ(sent(1), (std::vector<Sent>{{MDM_GF_FRAME, SUB_GF_SCENE_REQUEST, {0}}}));
    EXPECT_EQ(room().getMeTableID(), kMyTable);
    EXPECT_EQ(room().getMeChairID(), 1u);

    // Table and chair are the same as before; US_READY alone must not ask for the scene again,
    // while the move to chair 2 below must.
    EXPECT_TRUE(game(MDM_GR_USER, SUB_GR_USER_STATUS, status(kMe, kMyTable, 1, US_READY)));
    EXPECT_TRUE(sent(0).empty());
    EXPECT_TRUE(game(MDM_GR_USER, SUB_GR_USER_STATUS, status(kMe, kMyTable, 2, US_SIT)));
    EXPECT_EQ(sent(1).size(), 1u);
}

TEST_F(RoomFrameTest, UserLeavingThePlayersTableIsReportedOnceAtHisOldSeat)
{
    seatMe();
    ASSERT_TRUE(game(MDM_GR_USER, SUB_GR_USER_COME, come(20, kMyTable, 0, US_SIT)));
    // Neither his coming nor a repeated status counts as a change; the step to US_READY does and
    // is posted once.
    EXPECT_TRUE(game(MDM_GR_USER, SUB_GR_USER_STATUS, status(20, kMyTable, 0, US_SIT)));
    EXPECT_TRUE(updates.empty());  // the same status again
    EXPECT_TRUE(game(MDM_GR_USER, SUB_GR_USER_STATUS, status(20, kMyTable, 0, US_READY)));
    EXPECT_EQ(updates, std::vector<uint32_t>{20});

    updates.clear();
    seenAtUpdate.clear();
    EXPECT_TRUE(game(MDM_GR_USER, SUB_GR_USER_STATUS, status(20, 0xFFFF, 0xFFFF, US_FREE)));
    ASSERT_EQ(updates, std::vector<uint32_t>{20});
    // The notice goes out while the item still has table 5 and chair 0, already with US_FREE, so a
    // listener can tell which seat is being left; the table is cleared afterwards.
    EXPECT_EQ(seenAtUpdate[0].wTableID, kMyTable);
    EXPECT_EQ(seenAtUpdate[0].wChairID, 0);
    EXPECT_EQ(seenAtUpdate[0].cbUserStatus, US_FREE);
    EXPECT_EQ(room().getUserItem(20)->getTableID(), 0xFFFF);

    // Gone from the room; while no table exists nothing is posted.
    dispatch().setGameStatus(false);
    updates.clear();
    // US_NULL removes the user from the room, unlike US_FREE, which only unseated him.
    EXPECT_TRUE(game(MDM_GR_USER, SUB_GR_USER_STATUS, status(20, 0xFFFF, 0xFFFF, US_NULL)));
    EXPECT_EQ(room().getUserItem(20), nullptr);
    EXPECT_TRUE(updates.empty());
}

TEST_F(RoomFrameTest, PlayerLeavingTheRoomKeepsHisOwnItem)
{
    seatMe();
    // He leaves the user list but his own item survives with its table reset, so callers of
    // getMeUserItem() still get an item until reset().
    EXPECT_TRUE(game(MDM_GR_USER, SUB_GR_USER_STATUS, status(kMe, 0xFFFF, 0xFFFF, US_NULL)));
    EXPECT_EQ(room().getUserItem(kMe), nullptr);
    ASSERT_NE(room().getMeUserItem(), nullptr);
    EXPECT_EQ(room().getMeUserItem()->getUserID(), kMe);
    EXPECT_EQ(room().getMeTableID(), 0xFFFFu);

    room().reset();
    EXPECT_EQ(room().getMeUserItem(), nullptr);
    EXPECT_EQ(room().userCount(), 0u);
}

TEST_F(RoomFrameTest, ScoresUpdateTheUserAndForThePlayerTheRecord)
{
    ASSERT_TRUE(game(MDM_GR_USER, SUB_GR_USER_COME, come(kMe)));
    ASSERT_TRUE(game(MDM_GR_USER, SUB_GR_USER_COME, come(20)));
    CMD_GR_UserScore score;
    score.dwUserID = 20;
    score.wSortID = 3;
    score.lGold = 4321;
    score.lCoupon = 12;
    score.lGameCount = {1, 1, 1, 1};
    Bytes bytes = score.encode();
    // One byte short: refused, and the gold from his coming stays 7000.
    EXPECT_FALSE(game(MDM_GR_USER, SUB_GR_USER_SCORE, Bytes(bytes.begin(), bytes.end() - 1)));
    EXPECT_EQ(room().getUserItem(20)->getUserData()->lGold, 7000);
    EXPECT_TRUE(game(MDM_GR_USER, SUB_GR_USER_SCORE, bytes));
    EXPECT_EQ(room().getUserItem(20)->getUserData()->lGold, 4321);
    EXPECT_EQ(room().getUserItem(20)->getUserPlayCount(), 4);
    // Another user's score touches neither the player's record nor the score notice.
    EXPECT_EQ(m_notices.count(notice::MSG_UI_UPDATE_USER_SCORE), 0);
    EXPECT_EQ(record()->lGold, 1000);

    // The same figures under the player's id go to his item and to the global record, and post the
    // notice.
    score.dwUserID = kMe;
    EXPECT_TRUE(game(MDM_GR_USER, SUB_GR_USER_SCORE, score.encode()));
    EXPECT_EQ(record()->lGold, 4321);
    EXPECT_EQ(record()->lCoupon, 12);
    EXPECT_EQ(room().getMeUserItem()->getUserData()->lGold, 4321);
    EXPECT_EQ(m_notices.count(notice::MSG_UI_UPDATE_USER_SCORE), 1);

    score.dwUserID = 99;
    EXPECT_TRUE(game(MDM_GR_USER, SUB_GR_USER_SCORE, score.encode()));
}

TEST_F(RoomFrameTest, GiftBoxesFragmentsAndDailyGoldReachTheRecord)
{
    CMD_GR_FragmentInfo fragments;
    fragments.lDebris[10] = 6;
    fragments.dwGamesLeft = 2;
    fragments.dwGamesPerBox = 3;
    EXPECT_TRUE(game(MDM_GR_USER, SUB_GR_FRAGMENT_INFO, fragments.encode()));
    EXPECT_EQ(record()->lDebris[10], 6);
    EXPECT_EQ(record()->dwGamesToGiftBox, 2u);
    EXPECT_EQ(record()->dwGamesPerGiftBox, 3u);

    EXPECT_TRUE(game(MDM_GR_USER, SUB_GR_GIFT_BOX_WON, CMD_GR_GiftBoxWon{1}.encode()));
    EXPECT_TRUE(g_GlobalUnits.m_bGiftBoxPending);

    struct Case {
        uint32_t type;
        int32_t gold, coupons;
    };
    // The cases build on each other from 1000 gold and 10 coupons: type 1 adds 50 coupons (60),
    // type 2 adds 50 gold (1050), type 3 changes neither. Reordering them would alter the expected
    // sums.
    for (const Case& c : {Case{1, 1000, 60}, Case{2, 1050, 60}, Case{3, 1050, 60}}) {
        SCOPED_TRACE(c.type);
        CMD_GR_OpenGiftBoxOk opened;
        opened.dwRewardType = c.type;
        opened.dwDebrisIdx = 4;
        opened.dwMoneyNum = 50;
        opened.cbPow = 2;
        m_notices.clear();
        EXPECT_TRUE(game(MDM_GR_USER, SUB_GR_OPEN_GIFT_BOX_OK, opened.encode()));
        // The reward fields are stored for all three types; which balance moves depends on the
        // type.
        EXPECT_EQ(record()->dwRewardType, c.type);
        EXPECT_EQ(record()->dwDebrisIdx, 4u);
        EXPECT_EQ(record()->cbPow, 2);
        EXPECT_EQ(record()->lGold, c.gold);
        EXPECT_EQ(record()->lCoupon, c.coupons);
        EXPECT_EQ(room().getMeUserItem()->getUserData()->lGold, c.gold);
        EXPECT_EQ(room().getMeUserItem()->getUserData()->lCoupon, c.coupons);
        EXPECT_EQ(m_notices.count(notice::MSG_UI_OPEN_GIFTBOX_RET), 1);
    }

    std::string failure;
    m_notices.watchPayload<tagOpenGiftBoxObj>(notice::MSG_UI_OPEN_GIFTBOX_RET,
                                              [&](const tagOpenGiftBoxObj& box) { failure = box.szMessage; });
    CMD_GR_OpenGiftBoxFail failed;
    failed.szMessage = zipai_server::utf8ToGb("没有可以打开的宝箱");
    EXPECT_TRUE(game(MDM_GR_USER, SUB_GR_OPEN_GIFT_BOX_FAIL, failed.encode()));
    EXPECT_EQ(failure, "没有可以打开的宝箱");
    EXPECT_TRUE(game(MDM_GR_USER, SUB_GR_OPEN_GIFT_BOX_FAIL, Bytes(128, 'z')));  // unterminated
    // The last of the 128 bytes gives way to the terminating zero, leaving 127 characters.
    EXPECT_EQ(failure, std::string(127, 'z'));

    tagDayGetGlod gold;
    m_notices.watchPayload<tagDayGetGlod>(notice::MSG_UI_DAY_GLOD_GET, [&](const tagDayGetGlod& day) {
        gold.cbValue1 = day.cbValue1;
        gold.cbValue2 = day.cbValue2;
        gold.lGold = day.lGold;
    });
    // The gold is the little-endian number in the last four bytes: D0 07 00 00 is 0x07D0, or 2000.
    EXPECT_TRUE(game(MDM_GR_USER, SUB_GR_DAY_GOLD_GET, {1, 2, 0, 0, 0xD0, 0x07, 0, 0}));
    EXPECT_EQ(gold.cbValue1, 1);
    EXPECT_EQ(gold.cbValue2, 2);
    EXPECT_EQ(gold.lGold, 2000);
}

TEST_F(RoomFrameTest, HandshakeAnswersEachStepOfTheServer)
{
    seatMe();
    std::vector<std::pair<uint8_t, Bytes>> scenes;
    m_notices.watchPayload<tagSceneBuffer>(notice::GBEVENT_UI_SCENEMESSAGE, [&](const tagSceneBuffer& scene) {
        scenes.push_back({scene.cbGameStatus, Bytes(scene.cbData, scene.cbData + scene.dwDataSize)});
    });
    // The status record is exactly two bytes; with a third it is refused and no answer goes out.
    EXPECT_FALSE(game(MDM_GF_FRAME, SUB_GF_GAME_STATUS, {GS_PLAYING, 0, 0}));
    EXPECT_TRUE(sent(0).empty());
    EXPECT_TRUE(game(MDM_GF_FRAME, SUB_GF_GAME_STATUS, {GS_PLAYING, 0}));
    EXPECT_EQ(room().getGameStatus(), GS_PLAYING);
    EXPECT_EQ(sent(1), (std::vector<Sent>{{MDM_GF_GAME, SUB_C_CLIENT_STARTED, {}}}));

    const Bytes scene{1, 2, 3, 4, 5};
    // The scene is answered like the status. Its notice carries the status stored before,
    // GS_PLAYING, so the status has to arrive first.
    EXPECT_TRUE(game(MDM_GF_FRAME, SUB_GF_GAME_SCENE, scene));
    EXPECT_EQ(sent(1), (std::vector<Sent>{{MDM_GF_GAME, SUB_C_CLIENT_STARTED, {}}}));
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].first, GS_PLAYING);
    EXPECT_EQ(scenes[0].second, scene);

    // The room handles this game command itself: it answers with ready and then start, and the
    // table gets no game message.
    EXPECT_TRUE(game(MDM_GF_GAME, SUB_S_CLIENT_STARTED, {}));
    EXPECT_EQ(sent(2),
              (std::vector<Sent>{{MDM_GF_FRAME, SUB_GF_USER_READY, {}}, {MDM_GF_GAME, SUB_C_CLIENT_START_GAME, {}}}));
    EXPECT_EQ(m_notices.count(notice::GBEVENT_UI_GAMEMESSAGE), 0);
}

TEST_F(RoomFrameTest, LoginFinishQueuesOnceAndResumesASeatedPlayer)
{
    m_notices.watch(notice::MSG_UI_ANS_NETWORKSHUT);
    // A status for a user who never comes; the login finish clears it, as pendingStatusCount shows
    // below.
    EXPECT_TRUE(game(MDM_GR_USER, SUB_GR_USER_STATUS, status(40, 1, 1, US_SIT)));
    // The flag stands for a single queue request: the first finish sends it and lowers the flag,
    // so the second sends nothing.
    room().setQueueFlag(true);
    EXPECT_TRUE(game(MDM_GR_LOGON, SUB_GR_LOGON_SUCCESS, {}));
    EXPECT_TRUE(game(MDM_GR_LOGON, SUB_GR_LOGON_FINISH, {}));
    EXPECT_EQ(sent(1), (std::vector<Sent>{{MDM_GR_USER, SUB_GR_USER_QUEUE, CMD_GR_UserQueue{QUEUE_JOIN}.encode()}}));
    EXPECT_FALSE(room().queueFlag());
    EXPECT_EQ(room().pendingStatusCount(), 0u);
    EXPECT_TRUE(game(MDM_GR_LOGON, SUB_GR_LOGON_FINISH, {}));
    EXPECT_TRUE(sent(0).empty());

    // After a reconnection the player is still seated: the finish asks for the table again.
    seatMe();
    EXPECT_TRUE(game(MDM_GR_LOGON, SUB_GR_LOGON_FINISH, {}));
    EXPECT_EQ(sent(1), (std::vector<Sent>{{MDM_GF_FRAME, SUB_GF_SCENE_REQUEST, {0}}}));

    // Without the player's own item, which reset() drops, the finish is answered with failure.
    room().reset();
    EXPECT_FALSE(game(MDM_GR_LOGON, SUB_GR_LOGON_FINISH, {}));

    // A refused login lowers the flag, so no queue request is left over for a later login, and
    // closes the connection.
    room().setQueueFlag(true);
    EXPECT_FALSE(game(MDM_GR_LOGON, SUB_GR_LOGON_ERROR, {1, 0}));
    EXPECT_FALSE(room().queueFlag());
    EXPECT_EQ(dispatch().loginState(), LOGIN_STATE_NONE);
    step(3);  // a connection closed on purpose is not reopened
    EXPECT_EQ(dispatch().loginState(), LOGIN_STATE_NONE);
    EXPECT_EQ(m_notices.count(notice::MSG_UI_ANS_NETWORKSHUT), 0);
}

// A reconnection to a game server that was restarted: its login's record of the player seats
// him nowhere, so the seat remembered from before is gone and no scene is asked for.
TEST_F(RoomFrameTest, LoginFinishForgetsASeatTheServerNoLongerGives)
{
    seatMe();
    // The default record has no table, and a user who comes again takes the new record; that
    // erases table 5 and chair 1.
    EXPECT_TRUE(game(MDM_GR_USER, SUB_GR_USER_COME, come(kMe)));
    EXPECT_TRUE(game(MDM_GR_LOGON, SUB_GR_LOGON_FINISH, {}));
    EXPECT_TRUE(sent(0).empty());
    EXPECT_EQ(room().getMeChairID(), USER_NO_CHAIR);
    EXPECT_EQ(room().getMeTableID(), USER_NOT_AT_TABLE);

    // Seated again by the queue, the handshake starts as for any new seat.
    EXPECT_TRUE(game(MDM_GR_USER, SUB_GR_USER_STATUS, status(kMe, kMyTable, 2, US_SIT)));
    EXPECT_EQ(sent(1), (std::vector<Sent>{{MDM_GF_FRAME, SUB_GF_SCENE_REQUEST, {0}}}));
}

TEST_F(RoomFrameTest, GameAndFrameMessagesReachTheTable)
{
    std::vector<std::pair<uint16_t, Bytes>> messages;
    m_notices.watchPayload<tagGameBuffer>(notice::GBEVENT_UI_GAMEMESSAGE, [&](const tagGameBuffer& message) {
        messages.push_back({message.wSubCmdID, Bytes(message.cbData, message.cbData + message.dwDataSize)});
    });
    const Bytes move{7, 7, 7};
    EXPECT_TRUE(game(MDM_GF_GAME, SUB_S_OUT_CARD, move));
    EXPECT_TRUE(game(MDM_GF_GAME, SUB_S_UNUSED_RECORD, Bytes(UNUSED_RECORD_SIZE, 0)));
    // The largest payload the table's buffer can hold is still taken; one byte more is refused in
    // the length test.
    EXPECT_TRUE(game(MDM_GF_GAME, SUB_S_GAME_END, Bytes(tagGameBuffer::kDataBytes, 1)));

    // Two forms share this command. The 20-byte one sets the notice kind from its first byte
    // although its value at 8 is 0; the 17-byte one needs that value above 0.
    Bytes levelUp(20, 0);
    levelUp[0] = 6;
    EXPECT_TRUE(game(MDM_GF_GAME, SUB_S_CELL_SCORE, levelUp));
    EXPECT_EQ(g_GlobalUnits.m_nLevelNoticeKind, 6);
    Bytes gameEndLevel(17, 0);
    gameEndLevel[0] = 7;
    g_GlobalUnits.m_nLevelNoticeKind = 0;
    EXPECT_TRUE(game(MDM_GF_GAME, SUB_S_CELL_SCORE, gameEndLevel));
    EXPECT_EQ(g_GlobalUnits.m_nLevelNoticeKind, 0);  // value at 8 is not above 0
    gameEndLevel[8] = 1;
    EXPECT_TRUE(game(MDM_GF_GAME, SUB_S_CELL_SCORE, gameEndLevel));
    EXPECT_EQ(g_GlobalUnits.m_nLevelNoticeKind, 7);

    const Bytes notice = systemMessage(SMT_INFO, "hello");
    EXPECT_TRUE(game(MDM_GF_FRAME, SUB_GF_SYSTEM_MESSAGE, notice));
    // One card, one game end, three cell scores and one system message make 6.
    ASSERT_EQ(messages.size(), 6u);  // the unused record is not passed on
    EXPECT_EQ(messages[0], (std::pair<uint16_t, Bytes>{SUB_S_OUT_CARD, move}));
    EXPECT_EQ(messages[1].second.size(), tagGameBuffer::kDataBytes);
    EXPECT_EQ(messages[2].first, SUB_S_CELL_SCORE);
    EXPECT_EQ(messages[5].first, SUB_GF_SYSTEM_MESSAGE);
    EXPECT_EQ(messages[5].second, notice);  // the encoder already ends the text with its zero
    EXPECT_EQ(m_notices.count(notice::MSG_UI_ANS_MATCH), 0);
    // The table gets the text terminated whatever the server sent as its last byte.
    EXPECT_TRUE(game(MDM_GF_FRAME, SUB_GF_SYSTEM_MESSAGE, {1, 0, 2, 0, 'h', 'i'}));
    // Type 1, length 2, then the text: 'h' stays and the last byte 'i' is overwritten with the
    // zero, the size unchanged.
    EXPECT_EQ(messages.back().second, (Bytes{1, 0, 2, 0, 'h', 0}));

    // Of these two only the one with the SMT_GLOBAL bit posts the match notice.
    EXPECT_TRUE(game(MDM_GR_SYSTEM, 1, systemMessage(SMT_GLOBAL | SMT_INFO, "match")));
    EXPECT_TRUE(game(MDM_GR_SYSTEM, 2, systemMessage(SMT_INFO, "plain")));
    EXPECT_EQ(m_notices.count(notice::MSG_UI_ANS_MATCH), 1);
}

TEST_F(RoomFrameTest, StartSignalRaisesTheHandAndRefreshesTheTable)
{
    seatMe();
    ASSERT_TRUE(game(MDM_GR_USER, SUB_GR_USER_COME, come(20, kMyTable, 0, US_SIT)));
    ASSERT_TRUE(game(MDM_GR_USER, SUB_GR_USER_COME, come(21, kMyTable, 2, US_SIT)));
    ASSERT_TRUE(game(MDM_GR_USER, SUB_GR_USER_COME, come(22, 9, 2, US_SIT)));
    updates.clear();
    Bytes signal(35, 0);
    // The signal is taken both times, but the ready answer goes out when the value at 2 equals the
    // 100 at 0, and not while it is 99.
    signal[0] = 100;
    signal[2] = 99;
    EXPECT_TRUE(game(MDM_GF_FRAME, SUB_GF_START_SIGNAL, signal));
    EXPECT_TRUE(sent(0).empty());
    signal[2] = 100;
    EXPECT_TRUE(game(MDM_GF_FRAME, SUB_GF_START_SIGNAL, signal));
    EXPECT_EQ(sent(1), (std::vector<Sent>{{MDM_GF_FRAME, SUB_GF_USER_READY, {}}}));
    // Users 20 and 21 share table 5 and are posted once each; the player himself is left out, and
    // so is user 22 at table 9.
    EXPECT_EQ(updates, (std::vector<uint32_t>{20, 21}));
    EXPECT_TRUE(game(MDM_GF_FRAME, 556, {1}));
}

// Every handler's length rule: a packet of the wrong size is refused and changes nothing,
// posts nothing and sends nothing.
TEST_F(RoomFrameTest, WrongLengthsAreRefusedWithNoEffect)
{
    seatMe();
    CMD_GR_UserScore score;
    score.dwUserID = kMe;
    score.lGold = 1;
    Bytes mismatched = systemMessage(SMT_GLOBAL, "text");
    // Now the text is one byte shorter than the length the header declares.
    mismatched.pop_back();
    const Bytes comeBytes = come(kMe);
    const Bytes scoreBytes = score.encode();
    struct Case {
        uint16_t main, sub;
        Bytes payload;
    };
    // Sizes sit close to the limits: the daily gold takes 8 bytes, so 7 and 9 both fail. Counts
    // inside the payload are tested too: table info {2, 0, 1, 0} declares 2 entries but has bytes
    // for one, whereas {1, 0, 9, 9} further down is accepted.
    const Case cases[] = {
        {MDM_GR_USER, SUB_GR_USER_COME, Bytes(comeBytes.begin(), comeBytes.begin() + 151)},
        {MDM_GR_USER, SUB_GR_USER_STATUS, Bytes(11, 0)},
        {MDM_GR_USER, SUB_GR_USER_SCORE, Bytes(scoreBytes.begin(), scoreBytes.begin() + 51)},
        {MDM_GR_USER, SUB_GR_FRAGMENT_INFO, Bytes(51, 1)},
        {MDM_GR_USER, SUB_GR_OPEN_GIFT_BOX_OK, Bytes(15, 1)},
        {MDM_GR_USER, SUB_GR_DAY_GOLD_GET, Bytes(7, 1)},
        {MDM_GR_USER, SUB_GR_DAY_GOLD_GET, Bytes(9, 1)},
        {MDM_GR_INFO, SUB_GR_ROOM_CONFIG, Bytes(15, 0)},
        {MDM_GR_STATUS, SUB_GR_TABLE_INFO, Bytes{2, 0, 1, 0}},
        {MDM_GR_STATUS, SUB_GR_TABLE_INFO, Bytes{0}},
        {MDM_GR_SYSTEM, 1, Bytes{4, 0, 0, 0}},
        {MDM_GR_SYSTEM, 1, mismatched},
        {MDM_GF_GAME, SUB_S_UNUSED_RECORD, Bytes(128, 0)},
        {MDM_GF_GAME, SUB_S_UNUSED_RECORD, Bytes(130, 0)},
        {MDM_GF_GAME, SUB_S_CELL_SCORE, Bytes(16, 6)},
        {MDM_GF_GAME, SUB_S_OUT_CARD, Bytes(tagGameBuffer::kDataBytes + 1, 0)},
        {MDM_GF_FRAME, SUB_GF_GAME_STATUS, Bytes(1, 0)},
        {MDM_GF_FRAME, SUB_GF_GAME_SCENE, Bytes(tagSceneBuffer::kDataBytes + 1, 0)},
        {MDM_GF_FRAME, SUB_GF_SYSTEM_MESSAGE, Bytes{4, 0, 9, 0, 'a'}},
        {MDM_GF_FRAME, SUB_GF_START_SIGNAL, Bytes{100, 0, 100, 0}},
    };
    // Copies taken before the loop; comparing whole structures catches a change in fields the
    // handler under test has no business with.
    const tagUserData before = *room().getMeUserItem()->getUserData();
    const tagGlobalUserData recordBefore = *record();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.main << "/" << c.sub << " of " << c.payload.size());
        EXPECT_FALSE(game(c.main, c.sub, c.payload));
        EXPECT_TRUE(m_notices.order().empty());
        EXPECT_EQ(g_GlobalUnits.m_nLevelNoticeKind, 0);
        EXPECT_EQ(std::memcmp(&before, room().getMeUserItem()->getUserData(), sizeof(before)), 0);
        EXPECT_EQ(std::memcmp(&recordBefore, record(), sizeof(recordBefore)), 0);
    }
    EXPECT_EQ(room().getGameStatus(), 0);
    EXPECT_EQ(room().userCount(), 1u);
    EXPECT_TRUE(sent(0).empty());
    // A refused packet does not cost the connection: the game login state stands.
    EXPECT_EQ(dispatch().loginState(), LOGIN_STATE_GAME);

    // Commands the client has no use for are taken without effect.
    for (const Case& c :
         {Case{55, 1, {1}}, Case{MDM_GR_USER, 777, {}}, Case{MDM_GR_SERVER_INFO, 3, {}},
          Case{MDM_GR_INFO, SUB_GR_ROOM_COLUMNS, {}}, Case{MDM_GR_STATUS, SUB_GR_TABLE_INFO, {1, 0, 9, 9}}})
        EXPECT_TRUE(game(c.main, c.sub, c.payload));
    EXPECT_TRUE(m_notices.order().empty());
}

}  // namespace
}  // namespace sessiontest
