// The dispatcher's own login-server commands: the server list, the user commands with their
// exact lengths, and the level table.

#include "SessionFixture.h"
#include "core/GameServer.h"
#include "core/Notifications.h"
#include "core/Payloads.h"
#include "protocol/LoginProtocol.h"
#include "server/common/GbText.h"

namespace sessiontest {
namespace {

using namespace protocol;

// Feeds encoded login-server records to the dispatcher through fromLoginServer, where a return of
// 1 means the packet was taken and 0 that it was refused. The helpers build payloads as plain
// bytes, so a test can send a well-formed record, one of the wrong length or an empty one. The
// fixture first gives the player known balances. The tests then read the effect back from the
// dispatcher's getters, the player's record or the notices caught by m_notices.
Bytes levelRecord(uint32_t kind, std::array<int32_t, 8> values)
{
    CMD_GP_UserLevelResult record;
    record.dwKindID = kind;
    record.lValues = values;
    return record.encode();
}

// Entries are laid end to end with no count in front, so the receiver has to work out their number
// from the payload length.
Bytes serverEntries(std::initializer_list<std::pair<uint16_t, uint32_t>> portsAndOnline)
{
    Bytes bytes;
    for (const auto& [port, online] : portsAndOnline) {
        ::tagGameServer entry;
        entry.wKindID = 500;
        entry.wServerPort = port;
        entry.dwOnLineCount = online;
        const Bytes one = entry.encode();
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

// Cuts the payload or pads it with zeros to exactly size bytes; the list test uses it for a length
// that is no whole number of entries.
Bytes withSize(Bytes bytes, std::size_t size)
{
    bytes.resize(size, 0);
    return bytes;
}

class LoginServerMessages : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        auto player = std::make_unique<tagGlobalUserData>();
        player->lGold = 1000;
        player->lCoupon = 20;
        g_GlobalUnits.setGolbalUserData(player.release());
    }
};

// A level is the index of the highest threshold not above the score, and 0 when the score lies
// below them all. Kind 0 records set the thresholds, kind 500 records the base cells.
TEST_F(LoginServerMessages, LevelTableGivesLevelsAndBaseCells)
{
    EXPECT_EQ(dispatch().getBaseCell(0), 500);
    EXPECT_EQ(dispatch().getLevelbyScore(0), 7);  // no thresholds yet: all zero

    // With these thresholds 150 lies between 100 (index 2) and 200 (index 3), so its level is 2;
    // 600 equals the last threshold and reaches 7.
    EXPECT_EQ(fromLoginServer(MDM_GP_USER, SUB_GP_USER_LEVEL, levelRecord(0, {0, 0, 100, 200, 300, 400, 500, 600})), 1);
    EXPECT_EQ(dispatch().getLevelbyScore(150), 2);
    EXPECT_EQ(dispatch().getLevelbyScore(600), 7);
    EXPECT_EQ(dispatch().getLevelbyScore(-1), 0);
    // A later kind 0 record replaces the thresholds: 9 would be level 1 under the first table,
    // whose index 1 is 0, and is level 0 now that index 1 is 10.
    EXPECT_EQ(fromLoginServer(MDM_GP_USER, SUB_GP_USER_LEVEL, levelRecord(0, {0, 10, 100, 200, 300, 400, 500, 600})),
              1);
    EXPECT_EQ(dispatch().getLevelbyScore(9), 0);

    EXPECT_EQ(fromLoginServer(MDM_GP_USER, SUB_GP_USER_LEVEL, levelRecord(300, {1, 1, 1, 1, 1, 1, 1, 1})), 1);
    EXPECT_EQ(dispatch().getBaseCell(0), 500);
    EXPECT_EQ(
        fromLoginServer(MDM_GP_USER, SUB_GP_USER_LEVEL, levelRecord(500, {5, 10, 50, 100, 500, 1000, 2000, 5000})), 1);
    // The second table for kind 500 is taken but not stored: the cell at 0 stays 5 and does not
    // become 9.
    EXPECT_EQ(fromLoginServer(MDM_GP_USER, SUB_GP_USER_LEVEL, levelRecord(500, {9, 9, 9, 9, 9, 9, 9, 9})), 1);
    EXPECT_EQ(dispatch().getBaseCell(0), 5);
    EXPECT_EQ(dispatch().getBaseCell(7), 5000);
    // Indexes outside 0 to 7 fall back to 500, the value used before a table arrives.
    EXPECT_EQ(dispatch().getBaseCell(8), 500);
    EXPECT_EQ(dispatch().getBaseCell(-1), 500);
    EXPECT_EQ(dispatch().getLevelbyScore(150), 2);  // kind records leave the thresholds alone
}

TEST_F(LoginServerMessages, ServerListIsReplacedOnlyByWholeEntries)
{
    // 5 + 9 gives the online total of 14. Both entries share kind 500, and the lookup by kind
    // yields port 7001, the entry sent first.
    EXPECT_EQ(fromLoginServer(MDM_GP_SERVER_LIST, SUB_GP_LIST_SERVER, serverEntries({{7001, 5}, {7002, 9}})), 1);
    EXPECT_EQ(dispatch().serverList().size(), 2u);
    EXPECT_EQ(dispatch().getServerOnLineCount(), 14u);
    EXPECT_EQ(dispatch().serverList().getGameServer(500).wServerPort, 7001);

    // A length that is no whole number of entries is refused with the stored list untouched, so
    // the two servers remain.
    EXPECT_EQ(fromLoginServer(MDM_GP_SERVER_LIST, SUB_GP_LIST_SERVER, withSize(serverEntries({{7003, 1}}), 69)), 0);
    EXPECT_EQ(dispatch().serverList().size(), 2u);

    // An empty payload counts as zero whole entries: it is accepted and clears the list.
    EXPECT_EQ(fromLoginServer(MDM_GP_SERVER_LIST, SUB_GP_LIST_SERVER, {}), 1);
    EXPECT_EQ(dispatch().serverList().size(), 0u);
    for (uint16_t sub : {SUB_GP_LIST_TYPE, SUB_GP_LIST_KIND, SUB_GP_LIST_STATION, uint16_t{999}})
        EXPECT_EQ(fromLoginServer(MDM_GP_SERVER_LIST, sub, {1, 2, 3}), 1);
    EXPECT_GE(m_log.count("获取游戏类型信息!"), 1u);
}

// Each user command refuses any length but its own, with no other effect; the replies that
// end a request close the login connection before they look at the length.
TEST_F(LoginServerMessages, UserCommandsTakeOnlyTheirExactLength)
{
    struct Case {
        uint16_t sub;
        std::size_t size;
        const char* notice;
        bool closes;
    };
    const Case cases[] = {
        {SUB_GP_BIND_PHONE_RESULT, 136, notice::MSG_UI_BIND_CELLPHONE, true},
        {SUB_GP_DEBRIS_INFO, 44, notice::MSG_UI_ANS_LOADDEBRIS, false},
        {SUB_GP_EXCHANGE_DEBRIS_RESULT, 140, notice::MSG_UI_ANS_EXCHAGEDEBRIS, false},
        {SUB_GP_EXCHANGE_HISTORY, 1608, notice::MSG_UI_ANS_EXCHAGEHISTORY, false},
        {SUB_GP_PRESENT_RESULT, 136, notice::MSG_UI_ANS_PRESENT, true},
        {SUB_GP_CHARGE_RESULT, 140, notice::MSG_UI_ANS_CHARGE, true},
        {SUB_GP_USER_LEVEL, 36, nullptr, false},
    };
    for (const Case& c : cases) {
        if (c.notice) m_notices.watch(c.notice);
    }
    for (const Case& c : cases) {
        for (std::size_t size : {c.size - 1, c.size + 1, std::size_t{0}}) {
            SCOPED_TRACE(testing::Message() << "sub " << c.sub << " size " << size);
            // A closing command leaves LOGIN_STATE_NONE behind, so the state is set again before
            // each packet.
            dispatch().setLoginState(LOGIN_STATE_LOGIN);
            m_notices.clear();
            // Restores the balance, since the right-sized zero payload of a charge reads as
            // granted with a gold of 0.
            record()->lGold = 1000;
            // Non-zero filler makes a wrongly copied field show: lGold would turn into 0x11111111
            // instead of staying 1000.
            Bytes payload(size, 0x11);
            EXPECT_EQ(fromLoginServer(MDM_GP_USER, c.sub, payload), 0);
            EXPECT_TRUE(m_notices.order().empty());
            EXPECT_EQ(record()->lGold, 1000);
            EXPECT_EQ(record()->lDebris[0], 0);
            EXPECT_EQ(dispatch().getBaseCell(0), 500);
            EXPECT_EQ(dispatch().loginState(), c.closes ? LOGIN_STATE_NONE : LOGIN_STATE_LOGIN);
        }
        SCOPED_TRACE(testing::Message() << "sub " << c.sub << " right size");
        dispatch().setLoginState(LOGIN_STATE_LOGIN);
        m_notices.clear();
        EXPECT_EQ(fromLoginServer(MDM_GP_USER, c.sub, Bytes(c.size, 0)), 1);
        EXPECT_EQ(m_notices.order().size(), c.notice ? 1u : 0u);
        EXPECT_EQ(dispatch().loginState(), c.closes ? LOGIN_STATE_NONE : LOGIN_STATE_LOGIN);
    }
    EXPECT_EQ(fromLoginServer(MDM_GP_USER, SUB_GP_REGIST_GAME_KIND, {1}), 1);
    EXPECT_EQ(fromLoginServer(MDM_GP_SYSTEM, 1, {1}), 1);
    EXPECT_EQ(fromLoginServer(77, 1, {}), 1);
}

TEST_F(LoginServerMessages, ChargeReplyUpdatesBalancesOnlyWhenGranted)
{
    tagChargeObj seen;
    m_notices.watchPayload<tagChargeObj>(notice::MSG_UI_ANS_CHARGE, [&](const tagChargeObj& reply) {
        seen.dwResult = reply.dwResult;
        seen.lGold = reply.lGold;
        std::copy(std::begin(reply.szMessage), std::end(reply.szMessage), seen.szMessage);
    });
    CMD_GP_ChargeResult refused;
    // A result of 3 is a refusal. The balances sent with it differ from the record's, so applying
    // them by mistake would show.
    refused.dwResult = 3;
    refused.lGold = 99999;
    refused.lCoupon = 99;
    refused.szMessage = zipai_server::utf8ToGb("兑换券不足");
    // A refused charge is still a well-formed packet, hence 1; the notice carries the reply's own
    // gold and the message converted from GB to UTF-8.
    EXPECT_EQ(fromLoginServer(MDM_GP_USER, SUB_GP_CHARGE_RESULT, refused.encode()), 1);
    EXPECT_EQ(record()->lGold, 1000);
    EXPECT_EQ(record()->lCoupon, 20);
    EXPECT_EQ(seen.dwResult, 3u);
    EXPECT_EQ(seen.lGold, 99999);
    EXPECT_STREQ(seen.szMessage, "兑换券不足");

    CMD_GP_ChargeResult granted = refused;
    granted.dwResult = 0;
    EXPECT_EQ(fromLoginServer(MDM_GP_USER, SUB_GP_CHARGE_RESULT, granted.encode()), 1);
    EXPECT_EQ(record()->lGold, 99999);
    EXPECT_EQ(record()->lCoupon, 99);
}

TEST_F(LoginServerMessages, RewardRepliesReachThePlayersRecord)
{
    CMD_GP_GoldResult bound;
    bound.lGold = 3000;
    bound.szMessage = zipai_server::utf8ToGb("绑定成功");
    std::string bindText;
    m_notices.watchPayload<tagBindCellphone>(notice::MSG_UI_BIND_CELLPHONE,
                                             [&](const tagBindCellphone& reply) { bindText = reply.szMessage; });
    EXPECT_EQ(fromLoginServer(MDM_GP_USER, SUB_GP_BIND_PHONE_RESULT, bound.encode()), 1);
    EXPECT_EQ(record()->lGold, 3000);
    EXPECT_EQ(bindText, "绑定成功");

    CMD_GP_DebrisInfo debris;
    for (std::size_t i = 0; i < debris.lDebris.size(); ++i) debris.lDebris[i] = static_cast<int32_t>(i * 3);
    EXPECT_EQ(fromLoginServer(MDM_GP_USER, SUB_GP_DEBRIS_INFO, debris.encode()), 1);
    EXPECT_EQ(record()->lDebris[10], 30);

    CMD_GP_ExchangeHistory history;
    history.records.resize(2);
    history.records[1].lValue = 42;
    const Bytes historyBytes = history.encode();
    EXPECT_EQ(fromLoginServer(MDM_GP_USER, SUB_GP_EXCHANGE_HISTORY, historyBytes), 1);
    EXPECT_EQ(record()->cbExchangeCount, 2);
    // The history starts after an 8-byte head whose first byte is the count; it reaches the
    // player's record byte for byte.
    EXPECT_TRUE(std::equal(historyBytes.begin() + 8, historyBytes.end(), record()->cbExchangeHistory));

    // A count beyond the records the block can hold is refused rather than handed on.
    Bytes tooMany = historyBytes;
    // The length stays right, so the refusal can only come from the count, and the count stored
    // earlier must survive.
    tooMany[0] = 51;
    EXPECT_EQ(fromLoginServer(MDM_GP_USER, SUB_GP_EXCHANGE_HISTORY, tooMany), 0);
    EXPECT_EQ(record()->cbExchangeCount, 2);

    CMD_GP_ExchangeDebrisResult exchanged;
    exchanged.cbResult = 0;
    exchanged.szMessage = "ok";
    exchanged.dwValue = 7;
    exchanged.cbValue1 = 3;
    exchanged.cbValue2 = 1;
    int value1 = -1;
    m_notices.watchPayload<tagExchangeDebrisObj>(notice::MSG_UI_ANS_EXCHAGEDEBRIS,
                                                 [&](const tagExchangeDebrisObj& reply) { value1 = reply.cbValue1; });
    EXPECT_EQ(fromLoginServer(MDM_GP_USER, SUB_GP_EXCHANGE_DEBRIS_RESULT, exchanged.encode()), 1);
    EXPECT_EQ(value1, 3);
}

}  // namespace
}  // namespace sessiontest
