// The login entity's replies read straight from crafted payloads: the player's record at its
// offsets, the described fields and their limits, and the refusals of short replies.

#include "SessionFixture.h"
#include "core/Notifications.h"
#include "core/Payloads.h"
#include "core/StoredSettings.h"
#include "protocol/DescribedFields.h"
#include "protocol/LoginProtocol.h"
#include "server/common/GbText.h"

namespace sessiontest {
namespace {

using namespace protocol;

// A login reply's fixed part with a distinct value at every offset the client reads.
Bytes fixedPart()
{
    // The zero fill matters: it ends the table text copied in below and keeps unset bytes
    // predictable.
    Bytes bytes(CMD_GP_LogonSuccess::kFixedSize, 0);
    auto put32 = [&](std::size_t at, uint32_t value) { packet::store32(&bytes[at], value); };
    packet::store16(&bytes[0], 0x0A0B);
    bytes[2] = 2;
    bytes[3] = 9;
    put32(4, 1001);
    put32(8, 2002);
    put32(12, 3003);
    // Writes 505, 506, 507 and 508 at offsets 16, 20, 24 and 28. The record test expects them in
    // dwLogonValue5 to dwLogonValue8, so the numbering of those fields does not follow their order
    // in the reply.
    for (uint32_t i = 0; i < 4; ++i) put32(16 + 4 * i, 505 + i);  // values 5..8
    put32(32, 0xDEADBEEF);  // not used
    put32(36, 101);
    put32(40, 202);
    put32(44, 4004);
    put32(48, 909);
    put32(52, 303);
    put32(56, 404);
    // Copies the 11 characters without a terminator; the zero already at offset 78 ends the
    // string.
    std::memcpy(&bytes[67], "fixed-table", 11);
    return bytes;
}

// Appends one field as a 16-bit data length, a 16-bit type and the raw data. The length leaves out
// the four header bytes and no terminator is added, so "kept" takes 8 bytes and declares a length
// of 4.
void described(Bytes& bytes, uint16_t type, const std::string& data)
{
    ByteWriter writer;
    writer.u16(static_cast<uint16_t>(data.size()));
    writer.u16(type);
    writer.bytes(data.data(), data.size());
    bytes.insert(bytes.end(), writer.data().begin(), writer.data().end());
}

// Hands payloads directly to the login entity, so these tests need no server or socket. A result
// of 1 means the reply was accepted or ignored, 0 that it was refused as too short.
class LoginReplies : public SessionTest {
protected:
    int reply(uint16_t sub, const Bytes& payload)
    {
        return login().onEventLoginRead(CMD_Command{MDM_GP_LOGON, sub}, payload.data(), payload.size());
    }
};

// Names go out in GB encoding and are compared as UTF-8, so the test covers the text conversion
// along with the offsets. The same reply must fill both the global record and the player's own
// user item.
TEST_F(LoginReplies, LogonSuccessFillsTheRecordFromItsOffsets)
{
    Bytes payload = fixedPart();
    described(payload, DTP_USER_NAME, zipai_server::utf8ToGb("张三"));
    described(payload, DTP_USER_PASSWORD, std::string(32, 'f'));
    described(payload, DTP_USER_TEXT2, "text-two");
    described(payload, DTP_UNDER_WRITE, zipai_server::utf8ToGb("个性签名"));
    // A type the client does not know has to be stepped over by its length, or the table text
    // behind it would be lost.
    described(payload, 77, "skipped");
    described(payload, DTP_TABLE_TEXT, "described-table");
    described(payload, DTP_END, "");
    ASSERT_EQ(reply(SUB_GP_LOGON_SUCCESS, payload), 1);

    const tagGlobalUserData& player = *record();
    EXPECT_EQ(player.wFaceID, 0x0A0B);
    EXPECT_EQ(player.cbGender, 2);
    EXPECT_EQ(player.cbMemberOrder, 9);
    EXPECT_EQ(player.dwUserID, 1001u);
    EXPECT_EQ(player.dwGameID, 2002u);
    EXPECT_EQ(player.lGold, 3003);
    EXPECT_EQ(player.lCoupon, 4004);
    const uint32_t values[] = {player.dwLogonValue1, player.dwLogonValue2, player.dwLogonValue3,
                               player.dwLogonValue4, player.dwLogonValue5, player.dwLogonValue6,
                               player.dwLogonValue7, player.dwLogonValue8, player.dwLogonValue9};
    // Sorted by field number, the values come from offsets 36, 40, 52, 56, then 16 to 28, then 48.
    // A mixed-up pair of offsets shows as a swapped number here.
    EXPECT_EQ(std::vector<uint32_t>(std::begin(values), std::end(values)),
              (std::vector<uint32_t>{101, 202, 303, 404, 505, 506, 507, 508, 909}));
    EXPECT_STREQ(player.szName, "张三");
    EXPECT_EQ(std::string(player.szPassword), std::string(32, 'f'));
    EXPECT_STREQ(player.szUserText2, "text-two");
    EXPECT_STREQ(player.szUnderWrite, "个性签名");
    // The fixed part carried "fixed-table"; a described table text that fits replaces it.
    EXPECT_STREQ(player.szTableText, "described-table");
    EXPECT_EQ(login().account(), "张三");

    const tagUserData& me = *room().getMeUserItem()->getUserData();
    EXPECT_EQ(me.dwUserID, 1001u);
    EXPECT_EQ(me.wFaceID, 0x0A0B);
    EXPECT_EQ(me.lGold, 3003);
    EXPECT_EQ(me.lCoupon, 4004);
    EXPECT_EQ(me.cbGender, 2);
    EXPECT_STREQ(me.szName, "张三");
    EXPECT_STREQ(me.szTableText, "described-table");
    EXPECT_EQ(me.dwUserValue1, 0u);
    // A login gives the player no seat, so table and chair must hold their "none" values rather
    // than zero.
    EXPECT_EQ(me.wTableID, USER_NOT_AT_TABLE);
    EXPECT_EQ(me.wChairID, USER_NO_CHAIR);
}

// Fields that are too long are dropped whole, not cut to fit, and the walk goes on behind them.
// Running out of payload exactly at the end of a field is as good as an end mark.
TEST_F(LoginReplies, DescribedFieldsOverTheirLimitOrWithoutEndMarkAreHandled)
{
    // Stands in for what the player typed. With the name field skipped, the account and the user
    // item fall back to it, while the record's own name stays empty.
    login().m_strAccount = "typed-name";
    Bytes payload = fixedPart();
    described(payload, DTP_USER_NAME, std::string(33, 'n'));  // one byte over: skipped
    described(payload, DTP_TABLE_TEXT, std::string(40, 't'));  // skipped, the fixed text stays
    described(payload, DTP_USER_TEXT2, "after-the-skips");  // and no end mark follows
    ASSERT_EQ(reply(SUB_GP_LOGON_SUCCESS, payload), 1);
    EXPECT_EQ(login().account(), "typed-name");
    EXPECT_STREQ(record()->szName, "");
    EXPECT_STREQ(record()->szTableText, "fixed-table");
    EXPECT_STREQ(record()->szUserText2, "after-the-skips");
    EXPECT_STREQ(room().getMeUserItem()->getUserName(), "typed-name");

    // A field running past the payload ends the walk; what came before it is kept.
    Bytes truncated = fixedPart();
    described(truncated, DTP_USER_TEXT2, "kept");
    described(truncated, DTP_USER_NAME, "cut-off");
    // The last field declares 7 bytes of data, and after the cut only the 4 bytes "cut-" remain.
    // None of them may reach the name.
    truncated.resize(truncated.size() - 3);
    ASSERT_EQ(reply(SUB_GP_LOGON_SUCCESS, truncated), 1);
    EXPECT_STREQ(record()->szUserText2, "kept");
    EXPECT_STREQ(record()->szName, "");
}

TEST_F(LoginReplies, ShortRepliesAreRefusedWithNoEffect)
{
    for (const char* name : {notice::MSG_UI_ANS_LOGINFAIL, notice::MSG_UI_ANS_REGNFAIL}) m_notices.watch(name);
    struct Case {
        uint16_t sub;
        std::size_t size;
        bool closes;
    };
    // The logon error is the only one of the four whose refusal also drops the connection. Its
    // minimum is 4 bytes, as a reply of that size is accepted in the registration error test
    // below.
    const Case cases[] = {{SUB_GP_CONFIG, 171, false},
                          {SUB_GP_LOGON_SUCCESS, 227, false},
                          {SUB_GP_LOGON_ERROR, 3, true},
                          {SUB_GP_NOTICE, 143, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sub);
        // Set again for each case, because the logon error leaves the state at LOGIN_STATE_NONE.
        dispatch().setLoginState(LOGIN_STATE_LOGIN);
        // The filler is not zero, so a field read from a refused reply would show up against the
        // zero and null checks below.
        EXPECT_EQ(reply(c.sub, Bytes(c.size, 0x41)), 0);
        EXPECT_EQ(record(), nullptr);
        EXPECT_EQ(room().getMeUserItem(), nullptr);
        EXPECT_EQ(g_GlobalUnits.m_dwConfigValue, 0u);
        EXPECT_EQ(g_GlobalUnits.m_szNoticeText[0], 0);
        EXPECT_TRUE(m_notices.order().empty());
        EXPECT_EQ(dispatch().loginState(), c.closes ? LOGIN_STATE_NONE : LOGIN_STATE_LOGIN);
    }
    // An unknown sub command has no minimum size to miss, so even an empty one returns 1.
    EXPECT_EQ(reply(999, {}), 1);
}

// The reply's name wins over the typed one when the account is saved. The password has no such
// source here, as the payload carries none, so the typed text is what gets stored.
TEST_F(LoginReplies, AfterARegistrationTheSavedAccountIsTheRepliedName)
{
    login().m_strAccount = "what-was-typed";
    login().m_strPassword = "pw";
    // Set by hand because no connect job runs in this test.
    dispatch().setRegistering(true);
    Bytes payload = fixedPart();
    described(payload, DTP_USER_NAME, "what-the-server-named");
    ASSERT_EQ(reply(SUB_GP_LOGON_SUCCESS, payload), 1);
    ASSERT_EQ(reply(SUB_GP_LOGON_FINISH, {}), 1);
    EXPECT_EQ(stored_settings::account(), "what-the-server-named");
    EXPECT_EQ(stored_settings::password(), "pw");
}

// Four bytes hold only the leading value. Such a reply is accepted, yet without text it posts
// neither failure notice and leaves the registration marked as running.
TEST_F(LoginReplies, RegistrationErrorWithoutTextPostsNothing)
{
    m_notices.watch(notice::MSG_UI_ANS_REGNFAIL);
    m_notices.watch(notice::MSG_UI_ANS_LOGINFAIL);
    dispatch().setRegistering(true);
    EXPECT_EQ(reply(SUB_GP_LOGON_ERROR, Bytes(4, 0)), 1);
    EXPECT_TRUE(m_notices.order().empty());
    EXPECT_TRUE(dispatch().isRegistering());

    // The reply's last byte counts as the terminator even when the server sent none.
    std::string text;
    m_notices.watchPayload<tagRegBuffer>(notice::MSG_UI_ANS_REGNFAIL,
                                         [&](const tagRegBuffer& reg) { text = reg.szMessage; });
    // After the four leading bytes come five of text; the last one gives way to the terminator, so
    // "busy!" arrives as "busy". With text present, the registering flag is cleared as well.
    Bytes unterminated{2, 0, 0, 0, 'b', 'u', 's', 'y', '!'};
    EXPECT_EQ(reply(SUB_GP_LOGON_ERROR, unterminated), 1);
    EXPECT_EQ(text, "busy");
    EXPECT_FALSE(dispatch().isRegistering());
}

// The steps share one connection state and one notice text, so their order matters: the text is
// stored first, and the later kinds must leave it alone.
TEST_F(LoginReplies, NoticeKindsDecideWhatHappens)
{
    CMD_GP_Notice notice;
    notice.dwKind = NOTICE_KIND_TEXT;
    notice.szText = zipai_server::utf8ToGb("今日公告");
    dispatch().setLoginState(LOGIN_STATE_LOGIN);
    ASSERT_EQ(reply(SUB_GP_NOTICE, notice.encode()), 1);
    EXPECT_STREQ(g_GlobalUnits.m_szNoticeText, "今日公告");

    // A kind that is neither text nor close is accepted without touching the stored text or the
    // connection.
    notice.dwKind = 7;
    notice.szText = "other";
    ASSERT_EQ(reply(SUB_GP_NOTICE, notice.encode()), 1);
    EXPECT_STREQ(g_GlobalUnits.m_szNoticeText, "今日公告");
    EXPECT_EQ(dispatch().loginState(), LOGIN_STATE_LOGIN);

    // The notice still carries "other", so the unchanged text below shows that a close notice
    // hangs up without storing its own.
    notice.dwKind = NOTICE_KIND_CLOSE;
    ASSERT_EQ(reply(SUB_GP_NOTICE, notice.encode()), 1);
    EXPECT_EQ(dispatch().loginState(), LOGIN_STATE_NONE);
    EXPECT_STREQ(g_GlobalUnits.m_szNoticeText, "今日公告");
}

TEST_F(LoginReplies, RepliesWithoutMinimumReadZeroPastTheirEnd)
{
    tagGetPassObj recovered;
    // The fields are copied out inside the callback, so the checks do not depend on the payload
    // living longer than the notification.
    m_notices.watchPayload<tagGetPassObj>(notice::MSG_UI_ANS_FINDPASS, [&](const tagGetPassObj& reply) {
        recovered.dwResult = reply.dwResult;
        std::copy(std::begin(reply.szPassword), std::end(reply.szPassword), recovered.szPassword);
    });
    // Four bytes of result and two of text, with no terminator. Reading zero past the end is what
    // closes the string after "ab".
    EXPECT_EQ(reply(SUB_GP_FIND_PASSWORD_RESULT, {5, 0, 0, 0, 'a', 'b'}), 1);
    EXPECT_EQ(recovered.dwResult, 5u);
    EXPECT_STREQ(recovered.szPassword, "ab");

    // Starts at the same zero that is expected later, so the notice count is what proves the
    // notification arrived.
    uint32_t listResult = 0;
    m_notices.watchPayload<tagUserListObj>(notice::MSG_UI_ANS_USERLIST,
                                           [&](const tagUserListObj& list) { listResult = list.dwResult; });
    EXPECT_EQ(reply(SUB_GP_USER_LIST, {}), 1);
    EXPECT_EQ(listResult, 0u);
    EXPECT_EQ(m_notices.count(notice::MSG_UI_ANS_USERLIST), 1);
    EXPECT_EQ(reply(112, {1}), 1);
    EXPECT_EQ(reply(113, {}), 1);
}

// The same bytes are sent twice and only the login state differs. The ignored message also returns
// 1, so the record, not the result, tells whether it was read.
TEST_F(LoginReplies, LoginMessagesAreReadOnlyFromTheLoginConnection)
{
    Bytes payload = fixedPart();
    dispatch().setLoginState(LOGIN_STATE_GAME);
    EXPECT_EQ(
        dispatch().onSocketMainLogin(CMD_Command{MDM_GP_LOGON, SUB_GP_LOGON_SUCCESS}, payload.data(), payload.size()),
        1);
    EXPECT_EQ(record(), nullptr);
    dispatch().setLoginState(LOGIN_STATE_LOGIN);
    dispatch().onSocketMainLogin(CMD_Command{MDM_GP_LOGON, SUB_GP_LOGON_SUCCESS}, payload.data(), payload.size());
    ASSERT_NE(record(), nullptr);
    EXPECT_EQ(record()->dwUserID, 1001u);
}

}  // namespace
}  // namespace sessiontest
