// The whole road from the start screen's connect to the lobby, against the project's own
// login server over loopback, with the frames stepped by the test.

#include <fstream>
#include <iterator>
#include <sstream>

#include "LocalLoginServer.h"
#include "SessionFixture.h"
#include "core/Notifications.h"
#include "core/Payloads.h"
#include "core/SettingsKeys.h"
#include "core/StoredSettings.h"
#include "entity/SessionConnect.h"
#include "tests/net/Loopback.h"
#include "tests/support/TestAccounts.h"

namespace sessiontest {
namespace {

// Reads the file in binary mode, so the bytes are searched exactly as stored. A file that cannot
// be opened gives an empty string.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The server is a member, so gtest has it running before SetUp and keeps it until after TearDown.
// Each test gets its own instance, and with it an empty account store and a fresh port.
class LoginRoad : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        for (const char* name :
             {notice::MSG_UI_ANS_LOGINFINISH, notice::MSG_UI_ANS_LOGINFAIL, notice::MSG_UI_ANS_REGSUCC,
              notice::MSG_UI_ANS_REGNFAIL, notice::MSG_UI_ANS_NETWORKSHUT, notice::MSG_UI_DISMASS_WAITTING})
            m_notices.watch(name);
    }

    // Face, gender, gold and coupons get values of their own, so the login test can tell that each
    // one came from the account rather than from a default. Returns the new account's user id.
    uint32_t createAccount(const std::string& name, const std::string& password, const std::string& device = "")
    {
        zipai_server::NewAccount account = supporttest::testAccount(name, password);
        account.faceId = 7;
        account.gender = 1;
        account.deviceId = device;
        account.gold = 64000;
        account.coupons = 35;
        return supporttest::createAccount(server.store(), account);
    }

    // Steps frames until the notice has been counted at least once. Earlier posts count too, so a
    // test waiting for the same notice a second time must clear m_notices first.
    bool posted(const char* name)
    {
        return stepUntil([&] { return m_notices.count(name) > 0; });
    }

    // Its constructor redirects the client's login address, so a test that wants another address
    // has to override it in its own body.
    LocalLoginServer server;
};

TEST_F(LoginRoad, AccountLoginBuildsThePlayerAndRemembersTheAccount)
{
    const uint32_t userId = createAccount("玩家甲", "secret99");
    ASSERT_TRUE(runConnect(session_connect::logInAccount("玩家甲", "secret99", false)));
    // Nothing the worker produced has reached the screens before a frame ran.
    EXPECT_EQ(m_notices.count(notice::MSG_UI_DISMASS_WAITTING), 0);
    // The account list is changed on the main thread as well, so it is still empty until a frame
    // handles the worker's result.
    EXPECT_TRUE(EntityMgr::instance()->m_vecUserInfo.empty());

    ASSERT_TRUE(posted(notice::MSG_UI_ANS_LOGINFINISH));
    EXPECT_EQ(m_notices.count(notice::MSG_UI_DISMASS_WAITTING), 1);
    EXPECT_EQ(m_notices.count(notice::MSG_UI_ANS_LOGINFAIL), 0);
    EXPECT_EQ(EntityMgr::instance()->m_vecUserInfo, std::vector<std::string>{"玩家甲"});

    ASSERT_NE(record(), nullptr);
    EXPECT_EQ(record()->dwUserID, userId);
    EXPECT_EQ(record()->wFaceID, 7);
    EXPECT_EQ(record()->cbGender, 1);
    EXPECT_EQ(record()->lGold, 64000);
    EXPECT_EQ(record()->lCoupon, 35);
    EXPECT_STREQ(record()->szName, "玩家甲");
    // The record keeps the digest of the password, not the typed text.
    EXPECT_EQ(record()->szPassword, digest("secret99"));

    IUserItem* me = room().getMeUserItem();
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(me->getUserID(), userId);
    EXPECT_STREQ(me->getUserName(), "玩家甲");
    EXPECT_EQ(me->getUserData()->lGold, 64000);
    EXPECT_EQ(me->getTableID(), USER_NOT_AT_TABLE);

    // The finish hangs up; the lobby's tables arrived before it.
    EXPECT_EQ(dispatch().loginState(), LOGIN_STATE_NONE);
    EXPECT_EQ(dispatch().serverList().size(), 1u);
    // The 12 is the fixed online count LocalLoginServer gives its game server entry.
    EXPECT_EQ(dispatch().getServerOnLineCount(), 12u);
    const auto& economy = server.config().economy;
    // Thresholds are inclusive: a score equal to the one at index 2 is already level 3, and one
    // point below the first is level 0.
    EXPECT_EQ(dispatch().getLevelbyScore(economy.levelThresholds[2]), 3);
    EXPECT_EQ(dispatch().getLevelbyScore(economy.levelThresholds[0] - 1), 0);
    // Cell scores are looked up by zero-based index, so 1 is the second entry.
    EXPECT_EQ(dispatch().getBaseCell(1), economy.cellScores[1]);
    EXPECT_EQ(std::string(g_GlobalUnits.m_szNoticeText), server.config().noticeText);

    EXPECT_EQ(stored_settings::account(), "玩家甲");
    EXPECT_EQ(stored_settings::password(), "secret99");
    // The settings hand the password back in clear, but the file on disk must not contain it that
    // way.
    EXPECT_EQ(fileText(engine::UserSettings::instance().filePath()).find("secret99"), std::string::npos);
    expectNoSecretLogged("secret99");
}

// A registration ends in the same logged-in state as a login but is announced by its own notice,
// so the login finish must not be posted as well.
TEST_F(LoginRoad, GuestRegistrationWelcomesTheNewAccount)
{
    ASSERT_TRUE(runConnect(session_connect::registerAccount("guestab123", "abc1234", 23, 2, false)));
    ASSERT_TRUE(posted(notice::MSG_UI_ANS_REGSUCC));
    EXPECT_EQ(m_notices.count(notice::MSG_UI_ANS_LOGINFINISH), 0);

    const auto account = server.store().findByName("guestab123");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->faceId, 23);
    EXPECT_EQ(account->gender, 2);
    // Device and spreader are not arguments of the call above; the client adds them to the
    // registration itself.
    EXPECT_EQ(account->deviceId, "device-session");
    EXPECT_EQ(account->spreader, "spreader-1");
    ASSERT_NE(record(), nullptr);
    EXPECT_EQ(record()->dwUserID, account->userId);
    EXPECT_EQ(record()->lGold, server.config().economy.startingGold);

    // The account comes from the reply; the lobby reads and clears the registering flag.
    EXPECT_EQ(stored_settings::account(), "guestab123");
    EXPECT_EQ(stored_settings::password(), "abc1234");
    EXPECT_EQ(engine::UserSettings::instance().getIntegerForKey(settings_key::KEY_ACCOUNT_COUNT), 1);
    // Still set after success, unlike after a refusal, so that the lobby can tell a new account
    // from a returning one.
    EXPECT_TRUE(dispatch().isRegistering());
    expectNoSecretLogged("abc1234");
}

TEST_F(LoginRoad, RefusedRegistrationCarriesTheServerText)
{
    createAccount("taken01", "whatever");
    std::string text;
    // SetUp already counts this notice, which posted() relies on; this second watch is only there
    // to read the text.
    m_notices.watchPayload<tagRegBuffer>(notice::MSG_UI_ANS_REGNFAIL,
                                         [&](const tagRegBuffer& reply) { text = reply.szMessage; });
    ASSERT_TRUE(runConnect(session_connect::registerAccount("taken01", "abc1234", 21, 2, true)));
    ASSERT_TRUE(posted(notice::MSG_UI_ANS_REGNFAIL));
    EXPECT_EQ(text, "该帐号已被注册，请换一个帐号");
    EXPECT_FALSE(dispatch().isRegistering());
    EXPECT_EQ(m_notices.count(notice::MSG_UI_ANS_REGSUCC), 0);
    EXPECT_EQ(dispatch().loginState(), LOGIN_STATE_NONE);
    EXPECT_EQ(record(), nullptr);
    EXPECT_TRUE(login().dialogFlag());
}

// A failed attempt must not cost the player the session they had: the record and the saved
// password may change only on success.
TEST_F(LoginRoad, RefusedLoginLeavesThePreviousPlayerInPlace)
{
    createAccount("player02", "right-one");
    ASSERT_TRUE(runConnect(session_connect::logInAccount("player02", "right-one", false)));
    ASSERT_TRUE(posted(notice::MSG_UI_ANS_LOGINFINISH));
    // Kept as a pointer, so the later check also notices a record that was replaced by an equal
    // one.
    const tagGlobalUserData* before = record();

    ASSERT_TRUE(runConnect(session_connect::logInAccount("player02", "wrong-one", false)));
    ASSERT_TRUE(posted(notice::MSG_UI_ANS_LOGINFAIL));
    EXPECT_EQ(dispatch().loginState(), LOGIN_STATE_NONE);
    EXPECT_EQ(record(), before);
    EXPECT_EQ(stored_settings::password(), "right-one");
    expectNoSecretLogged("wrong-one");
}

// Recovery runs on its own connection, which is closed once the answer is in. The login afterwards
// then has to open a new one.
TEST_F(LoginRoad, PasswordRecoveryHandsBackANewPassword)
{
    createAccount("forgetful", "lost-it", "123");
    tagGetPassObj result;
    m_notices.watchPayload<tagGetPassObj>(notice::MSG_UI_ANS_FINDPASS, [&](const tagGetPassObj& reply) {
        result.dwResult = reply.dwResult;
        std::copy(std::begin(reply.szPassword), std::end(reply.szPassword), result.szPassword);
        std::copy(std::begin(reply.szMessage), std::end(reply.szMessage), result.szMessage);
    });
    ASSERT_EQ(dispatch().connectLoginServer(), 1);
    ASSERT_EQ(dispatch().findPassword("forgetful"), 1);
    ASSERT_TRUE(posted(notice::MSG_UI_ANS_FINDPASS));
    EXPECT_EQ(result.dwResult, 0u);
    EXPECT_STREQ(result.szMessage, "密码已重置，请用新密码登录");
    EXPECT_EQ(dispatch().loginState(), LOGIN_STATE_NONE);

    // The new password is known only from the reply. Logging in with it proves that the server
    // stored the same text it sent.
    const std::string fresh = result.szPassword;
    ASSERT_FALSE(fresh.empty());
    ASSERT_TRUE(runConnect(session_connect::logInAccount("forgetful", fresh, true)));
    EXPECT_TRUE(posted(notice::MSG_UI_ANS_LOGINFINISH));
    expectNoSecretLogged(fresh);
}

TEST_F(LoginRoad, ConfigurationAndNoticeKeepTheConnectionOpen)
{
    ASSERT_EQ(dispatch().connectLoginServer(), 1);
    ASSERT_EQ(dispatch().sendGetConfigPacket(), 1);
    // Only the notice text is waited for. The configuration checks below run without a wait of
    // their own, so they rely on the configuration having been read by then.
    ASSERT_TRUE(stepUntil([] { return g_GlobalUnits.m_szNoticeText[0] != 0; }));
    const auto& config = server.config();
    EXPECT_EQ(std::string(g_GlobalUnits.m_szNoticeText), config.noticeText);
    EXPECT_EQ(std::string(g_GlobalUnits.m_szConfigText), config.configText);
    EXPECT_EQ(g_GlobalUnits.m_dwConfigValue, config.configValue);
    EXPECT_EQ(g_GlobalUnits.m_dwFreeRewardValue, static_cast<uint32_t>(config.economy.phoneBindReward));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g_GlobalUnits.m_dwCouponPrice[i], config.economy.couponPrices[i]);
    // Unlike a login finish, these two replies leave the connection open, which the loading screen
    // needs.
    EXPECT_EQ(dispatch().loginState(), LOGIN_STATE_LOGIN);
}

// The loading screen leaves the login connection open; the quick start's job replaces it
// while the main thread keeps pumping it every frame.
TEST_F(LoginRoad, WorkerReplacesTheConnectionTheMainThreadIsPumping)
{
    createAccount("busy-player", "pumped");
    // The overlap of worker and main thread falls differently on each run, so several rounds give
    // a clash more chances to appear.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // Without this, posted() would be satisfied at once from the second round on by the finish
        // of the round before.
        m_notices.clear();
        ASSERT_EQ(dispatch().connectLoginServer(), 1);
        // Puts an answer on its way, so the old connection may have data to read while the worker
        // replaces it.
        ASSERT_EQ(dispatch().sendGetConfigPacket(), 1);
        // Called without runConnect, because the main thread has to go on stepping frames while
        // the job runs.
        ASSERT_TRUE(session_connect::logInAccount("busy-player", "pumped", false));
        while (dispatch().isSessionWorkerBusy()) step();
        ASSERT_TRUE(posted(notice::MSG_UI_ANS_LOGINFINISH));
        // Dropping the old connection is deliberate, so it must not surface as a network failure.
        EXPECT_EQ(m_notices.count(notice::MSG_UI_ANS_NETWORKSHUT), 0);
        EXPECT_EQ(record()->lGold, 64000);
    }
}

TEST_F(LoginRoad, FailedConnectIsReportedOnTheMainThread)
{
    // Replaces the address set by the fixture's server with a port where no listener is expected,
    // so the connect fails quickly.
    build_settings::overrideLoginServer("127.0.0.1", 1);
    ASSERT_TRUE(runConnect(session_connect::logInAccount("someone", "pw", false)));
    EXPECT_EQ(m_notices.count(notice::MSG_UI_ANS_NETWORKSHUT), 0);
    // A single frame has to deliver the failure: the counts are zero before it and one after it.
    step();
    EXPECT_EQ(m_notices.count(notice::MSG_UI_ANS_NETWORKSHUT), 1);
    EXPECT_EQ(m_notices.count(notice::MSG_UI_DISMASS_WAITTING), 1);
    EXPECT_EQ(dispatch().loginState(), LOGIN_STATE_NONE);
    // The account joins the list only after a successful connect.
    EXPECT_TRUE(EntityMgr::instance()->m_vecUserInfo.empty());
}

// The lobby's game connection goes to the listed server with the login of the player who
// just logged in.
TEST_F(LoginRoad, ListedGameServerIsWhereTheLobbyConnects)
{
    // A bare listener plays the game server, so the test can read the exact packet the client
    // sends. It comes first because the login server has to list its port.
    nettest::Listener gameServer;
    // Constructed after the fixture's server, so its address override is the one in force. The
    // account must therefore be created in this server's store.
    LocalLoginServer withGame(static_cast<uint16_t>(gameServer.port()));
    const uint32_t userId =
        supporttest::createAccount(withGame.store(), supporttest::testAccount("traveller", "to-the-table"));
    ASSERT_NE(userId, 0u);
    ASSERT_TRUE(runConnect(session_connect::logInAccount("traveller", "to-the-table", false)));
    ASSERT_TRUE(posted(notice::MSG_UI_ANS_LOGINFINISH));

    ASSERT_TRUE(runConnect(session_connect::enterGameServer()));
    EXPECT_EQ(dispatch().loginState(), LOGIN_STATE_GAME);
    EXPECT_TRUE(room().queueFlag());
    // Accepting this late works because the system completes the loopback connection and queues it
    // together with the data.
    nettest::Peer peer(gameServer.accept());
    ASSERT_TRUE(peer.valid());
    const auto packets = peer.receive(1);
    ASSERT_EQ(packets.size(), 1u);
    // Plain numbers rather than protocol constants, so a changed constant cannot pass unnoticed.
    EXPECT_EQ(packets[0].command.wMainCmdID, 1);
    EXPECT_EQ(packets[0].command.wSubCmdID, 2);
    // An assertion that stops the test, since the reads below rely on the size. The user id fills
    // bytes 8 to 11 and the password digest starts at 12, read up to its zero byte.
    ASSERT_EQ(packets[0].payload.size(), 48u);
    EXPECT_EQ(packet::load32(packets[0].payload.data() + 8), userId);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(packets[0].payload.data() + 12)), digest("to-the-table"));
    expectNoSecretLogged("to-the-table");
}

// The loading screen's connection stays open on the start screen having asked only for the
// configuration; at the login server's deadline it is told to hang up and does so quietly.
class IdleLoginConnection : public SessionTest {
protected:
    // Short enough to keep the test quick, while leaving time for the configuration to arrive
    // first.
    static zipai_server::LoopLimits shortLoginDeadline()
    {
        zipai_server::LoopLimits limits;
        limits.loginDeadline = std::chrono::milliseconds(300);
        return limits;
    }

    // The port is spelled out only because the limits are the second argument; no game server is
    // contacted here.
    LocalLoginServer server{45678, shortLoginDeadline()};
};

TEST_F(IdleLoginConnection, IsHungUpAtTheServersLoginDeadlineWithNoFailureShown)
{
    m_notices.watch(notice::MSG_UI_ANS_NETWORKSHUT);
    ASSERT_EQ(dispatch().connectLoginServer(), 1);
    ASSERT_EQ(dispatch().sendGetConfigPacket(), 1);
    // Waiting for the configuration first shows the connection worked, so the hang-up that follows
    // is the deadline and not a failed connect.
    ASSERT_TRUE(stepUntil([] { return g_GlobalUnits.m_dwConfigValue != 0; }));
    EXPECT_TRUE(stepUntil([&] { return dispatch().loginState() == LOGIN_STATE_NONE; }));
    // More frames after the hang-up, so a failure notice posted late would still be counted.
    step(30);
    EXPECT_EQ(m_notices.count(notice::MSG_UI_ANS_NETWORKSHUT), 0);
}

}  // namespace
}  // namespace sessiontest
