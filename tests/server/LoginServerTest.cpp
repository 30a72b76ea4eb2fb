// The login server over real loopback sockets, driven by the client's own framer.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <limits>
#include <thread>

#include "DatabaseFile.h"
#include "LogLines.h"
#include "core/BuildSettings.h"
#include "protocol/LoginProtocol.h"
#include "server/common/Credentials.h"
#include "server/common/GbText.h"
#include "server/login/LoginServer.h"
#include "tests/support/ScriptedClient.h"

using namespace protocol;
using namespace zipai_server;
using supporttest::ScriptedClient;

namespace {

// No game server is started behind this port. It goes into the login server's settings, and the
// registration test expects it back in the server list.
constexpr uint16_t kGamePort = 45678;

// Each test gets its own database file, store and login server. The event loop runs on a second
// thread, while the test body plays the clients and also asks the store directly what a request
// has changed.
class LoginServerTest : public ::testing::Test {
protected:
    // The order counts: config has to be complete before the server is built with it, the store is
    // opened before the server prepares, and the port is known before the loop thread starts and a
    // test connects.
    void SetUp() override
    {
        // Argon2 hashing is costly by design, and nearly every test here registers or logs in, so
        // the lightest limits keep the run short. A test that calls checkCredential itself passes
        // these same limits.
        config.accounts.credentials = kLightestCredentialLimits;
        std::string error;
        ASSERT_TRUE(store.open(file.path(), error)) << error;
        store.setLogger(lines.logger());
        // The game server is described by a port and a callback for the number of players. The
        // callback's fixed 7 is what the registration test looks for in dwOnLineCount.
        server = std::make_unique<LoginServer>(loop, store, config,
                                               LoginServer::GameServerInfo{kGamePort, [] { return 7u; }});
        ASSERT_TRUE(server->prepare());
        // Port 0 asks for a free port, so no fixed number can clash with another process. The
        // number returned is the one the clients connect to, and a returned 0 counts as failure.
        port = server->listen(0);
        ASSERT_NE(port, 0);
        thread = std::thread([this] { loop.run(); });
    }
    // The loop must be told to stop first, or join would wait for a run that doesn't end. After
    // the join no loop thread is left to use the server, store or log lines when they are
    // destroyed.
    void TearDown() override
    {
        loop.stop();
        thread.join();
    }

    // Registers on a fresh connection and reads the whole welcome; the new user id.
    uint32_t registerAccount(const std::string& name, const std::string& password, const std::string& device,
                             const char* from = nullptr)
    {
        ScriptedClient client;
        EXPECT_TRUE(client.connect(port, from));
        CMD_GP_RegisterAccounts reg;
        reg.wFaceID = 22;
        reg.cbGender = 2;
        reg.szAccounts = utf8ToGb(name);
        reg.szPassword = digestOf(password);
        reg.szMachineID = device;
        EXPECT_TRUE(client.send(MDM_GP_LOGON, SUB_GP_REGISTER_ACCOUNTS, reg.encode()));
        auto success = client.waitFor(MDM_GP_LOGON, SUB_GP_LOGON_SUCCESS);
        // 0 stands for a registration that brought no welcome. Tests that merely need the account
        // to exist compare the result with it.
        if (!success) return 0;
        CMD_GP_LogonSuccess record;
        EXPECT_TRUE(CMD_GP_LogonSuccess::decode(success->payload.data(), success->payload.size(), record));
        // waitFor passes over the server list, level records and notice that come in between.
        // Reading up to the finish packet means the client leaves scope only after the server has
        // sent the entire welcome.
        EXPECT_TRUE(client.waitFor(MDM_GP_LOGON, SUB_GP_LOGON_FINISH));
        return record.dwUserID;
    }

    // The first answer to one request on a fresh connection.
    std::optional<ScriptedClient::Packet> firstReply(uint16_t main, uint16_t sub, const std::vector<uint8_t>& payload,
                                                     const char* from = nullptr)
    {
        ScriptedClient client;
        EXPECT_TRUE(client.connect(port, from));
        client.send(main, sub, payload);
        // next takes whatever comes first, so a refusal is returned just like a success. The
        // optional is empty if no packet arrives, and the caller has to tell the cases apart.
        return client.next();
    }

    // The text of a login error, or "" for any other answer.
    static std::string errorText(const std::optional<ScriptedClient::Packet>& reply)
    {
        // A missing reply also gives "", so a test that expects "" must check separately that a
        // reply came. The main command isn't compared, only the sub command and whether the record
        // decodes.
        CMD_GP_LogonError error;
        if (!reply || reply->sub != SUB_GP_LOGON_ERROR ||
            !CMD_GP_LogonError::decode(reply->payload.data(), reply->payload.size(), error))
            return "";
        return gbToUtf8(error.szErrorDescribe);
    }

    // The name is taken as raw GB bytes and not converted from UTF-8, so a test can send sequences
    // that are no valid text, such as a lead byte without its second byte.
    static std::vector<uint8_t> logonRequest(const std::string& gbName, const std::string& digest)
    {
        CMD_GP_LogonByAccounts logon;
        logon.szAccounts = gbName;
        logon.szPassword = digest;
        return logon.encode();
    }

    // Like logonRequest, this passes the name's bytes on untouched. The password is the same for
    // all callers, so their requests differ only in name and device.
    static std::vector<uint8_t> registration(const std::string& gbName, const std::string& device)
    {
        CMD_GP_RegisterAccounts reg;
        reg.szAccounts = gbName;
        reg.szPassword = digestOf("pw");
        reg.szMachineID = device;
        return reg.encode();
    }

    // One request on a fresh connection, answered by a gold result.
    CMD_GP_GoldResult goldRequest(uint16_t sub, uint16_t replySub, const std::vector<uint8_t>& payload,
                                  const char* from = nullptr)
    {
        ScriptedClient client;
        EXPECT_TRUE(client.connect(port, from));
        client.send(MDM_GP_USER, sub, payload);
        auto reply = client.waitFor(MDM_GP_USER, replySub);
        CMD_GP_GoldResult result;
        // EXPECT and not ASSERT, because gtest's fatal assertions return without a value and can't
        // be used in a function that returns one. After a failure here the comparisons in the
        // caller tell nothing more.
        EXPECT_TRUE(reply && CMD_GP_GoldResult::decode(reply->payload.data(), reply->payload.size(), result));
        return result;
    }

    // Connects anew on each call, so one client object can serve several logins in a row. Only the
    // first packet is read: after a success the rest of the welcome is still waiting on the
    // connection.
    std::optional<ScriptedClient::Packet> login(ScriptedClient& client, const std::string& name,
                                                const std::string& password, const char* from = nullptr)
    {
        EXPECT_TRUE(client.connect(port, from));
        CMD_GP_LogonByAccounts logon;
        logon.szAccounts = utf8ToGb(name);
        logon.szPassword = digestOf(password);
        client.send(MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, logon.encode());
        return client.next();
    }

    // Members are destroyed in reverse order, so the order here matters. The file outlives the
    // store that has it open, lines outlives the store and loop that hold its callback, and those
    // two outlive the server built on them.
    servertest::DatabaseFile file;
    servertest::LogLines lines;
    ServerConfig config;
    AccountStore store;
    EventLoop loop{LoopLimits{}, lines.logger()};
    // A pointer, because the server can only be built in SetUp, after the store is open. That also
    // lets the constructor of a derived fixture change config before the server gets it.
    std::unique_ptr<LoginServer> server;
    uint16_t port = 0;
    std::thread thread;
};

}  // namespace

// Reads the welcome with next and not waitFor, so the order is checked along with the contents:
// success, server list, two level records, notice, finish. An extra packet in between would fail
// the test.
TEST_F(LoginServerTest, RegistrationWelcomesWithEverythingTheLobbyNeeds)
{
    ScriptedClient client;
    ASSERT_TRUE(client.connect(port));
    CMD_GP_RegisterAccounts reg;
    reg.wFaceID = 25;
    reg.cbGender = 2;
    // Chinese characters and ASCII together, so two-byte and one-byte characters both have to
    // survive the way to GB, through the server and back to UTF-8.
    reg.szAccounts = utf8ToGb("玩家abc");
    reg.szPassword = digestOf("abc1234");
    reg.szMachineID = "device-1";
    ASSERT_TRUE(client.send(MDM_GP_LOGON, SUB_GP_REGISTER_ACCOUNTS, reg.encode()));

    auto success = client.next();
    ASSERT_TRUE(success);
    ASSERT_EQ(success->sub, SUB_GP_LOGON_SUCCESS);
    CMD_GP_LogonSuccess record;
    ASSERT_TRUE(CMD_GP_LogonSuccess::decode(success->payload.data(), success->payload.size(), record));
    EXPECT_EQ(gbToUtf8(record.szName), "玩家abc");
    EXPECT_EQ(record.wFaceID, 25);
    EXPECT_EQ(record.lGold, config.economy.startingGold);
    EXPECT_EQ(record.szPassword, digestOf("abc1234"));  // the digest, never a clear password

    auto list = client.next();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->main, MDM_GP_SERVER_LIST);
    std::vector<tagGameServer> servers;
    ASSERT_TRUE(decodeServerList(list->payload.data(), list->payload.size(), servers));
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].wKindID, build_settings::GAME_KIND_ID);
    EXPECT_EQ(servers[0].wServerPort, kGamePort);
    // The address is kept in network byte order, so loopback lies in memory as the bytes 127, 0,
    // 0, 1 whatever the byte order of the host.
    EXPECT_EQ(servers[0].dwServerAddr, htonl(INADDR_LOOPBACK));
    EXPECT_EQ(servers[0].dwOnLineCount, 7u);

    // Both tables travel in the same record type and are told apart by dwKindID: 0 for the level
    // thresholds, 500 for the cell scores.
    CMD_GP_UserLevelResult levels, cells;
    auto first = client.next();
    auto second = client.next();
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(CMD_GP_UserLevelResult::decode(first->payload.data(), first->payload.size(), levels));
    ASSERT_TRUE(CMD_GP_UserLevelResult::decode(second->payload.data(), second->payload.size(), cells));
    EXPECT_EQ(levels.dwKindID, 0u);
    // The thresholds are shifted by one place: lValues[1] holds threshold 0 and lValues[7] holds
    // threshold 6. The cell scores further down aren't shifted, so index 1 is compared with index
    // 1.
    EXPECT_EQ(levels.lValues[1], config.economy.levelThresholds[0]);
    EXPECT_EQ(levels.lValues[7], config.economy.levelThresholds[6]);
    EXPECT_EQ(cells.dwKindID, 500u);
    EXPECT_EQ(cells.lValues[1], config.economy.cellScores[1]);

    auto notice = client.next();
    ASSERT_TRUE(notice);
    CMD_GP_Notice noticeRecord;
    ASSERT_TRUE(CMD_GP_Notice::decode(notice->payload.data(), notice->payload.size(), noticeRecord));
    EXPECT_EQ(noticeRecord.dwKind, NOTICE_KIND_TEXT);
    EXPECT_EQ(gbToUtf8(noticeRecord.szText), config.noticeText);

    auto finish = client.next();
    ASSERT_TRUE(finish);
    EXPECT_EQ(finish->sub, SUB_GP_LOGON_FINISH);
}

// A wrong password and an unknown name are both answered with a logon error, on a connection of
// their own each time, since login reconnects the client.
TEST_F(LoginServerTest, LoginChecksTheDigestAndTakenNamesAreRefused)
{
    ASSERT_NE(registerAccount("alice", "secret1", "dev"), 0u);
    ScriptedClient client;
    auto ok = login(client, "alice", "secret1");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->sub, SUB_GP_LOGON_SUCCESS);

    auto wrong = login(client, "alice", "secret2");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->sub, SUB_GP_LOGON_ERROR);
    auto unknown = login(client, "nobody", "secret1");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->sub, SUB_GP_LOGON_ERROR);

    ASSERT_TRUE(client.connect(port));
    CMD_GP_RegisterAccounts again;
    again.szAccounts = "alice";
    // The password differs from alice's, so the refusal depends on the name alone. The name needs
    // no conversion because ASCII letters have the same bytes in GB encodings.
    again.szPassword = digestOf("x");
    client.send(MDM_GP_LOGON, SUB_GP_REGISTER_ACCOUNTS, again.encode());
    auto refused = client.next();
    ASSERT_TRUE(refused);
    ASSERT_EQ(refused->sub, SUB_GP_LOGON_ERROR);
    CMD_GP_LogonError error;
    ASSERT_TRUE(CMD_GP_LogonError::decode(refused->payload.data(), refused->payload.size(), error));
    EXPECT_EQ(gbToUtf8(error.szErrorDescribe), "该帐号已被注册，请换一个帐号");

    // No step of the test creates this account. It already exists once SetUp is done, which is
    // also why a later test counts one account more than it registered.
    auto anonymous = login(client, build_settings::ANONYMOUS_ACCOUNT, build_settings::ANONYMOUS_PASSWORD);
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->sub, SUB_GP_LOGON_SUCCESS);
}

// The database holds only a hash, so the old password can't be handed back. A recovery sets a new
// password and returns it, provided the request names the device that was sent at registration.
TEST_F(LoginServerTest, OnlyTheRegisteringDeviceRecoversAPassword)
{
    ASSERT_NE(registerAccount("bob01", "oldpass", "phone-A"), 0u);
    struct Case {
        const char* device;
        uint32_t expectedResult;
    };
    // The refusals have to come before the success: each of them is followed by a login with the
    // old password, which the successful recovery makes invalid. An empty device id counts as a
    // wrong one.
    const Case cases[] = {{"phone-B", 1}, {"", 1}, {"phone-A", 0}};
    std::string recovered;
    for (const auto& c : cases) {
        ScriptedClient client;
        ASSERT_TRUE(client.connect(port));
        CMD_GP_FindPassword find;
        find.szAccounts = "bob01";
        find.szMachineID = c.device;
        client.send(MDM_GP_LOGON, SUB_GP_FIND_PASSWORD, find.encode());
        auto reply = client.waitFor(MDM_GP_LOGON, SUB_GP_FIND_PASSWORD_RESULT);
        ASSERT_TRUE(reply);
        CMD_GP_FindPasswordResult result;
        ASSERT_TRUE(CMD_GP_FindPasswordResult::decode(reply->payload.data(), reply->payload.size(), result));
        EXPECT_EQ(result.dwResult, c.expectedResult) << c.device;
        if (c.expectedResult != 0) {
            EXPECT_TRUE(result.szPassword.empty());
            // A refused recovery changes nothing.
            ScriptedClient check;
            auto still = login(check, "bob01", "oldpass");
            ASSERT_TRUE(still);
            EXPECT_EQ(still->sub, SUB_GP_LOGON_SUCCESS);
        }
        // Overwritten in each round. The last case is the one that succeeds, so after the loop
        // this holds the new password.
        recovered = result.szPassword;
    }
    ASSERT_GE(recovered.size(), 8u);
    // The reply carries the password itself, so it must go through digestOf before it is compared
    // with the stored credential. The two logins below then show the same change from the client's
    // side.
    EXPECT_TRUE(checkCredential(store.findByName("bob01")->credential, digestOf(recovered), config.accounts.credentials)
                    .matches);
    ScriptedClient client;
    auto old = login(client, "bob01", "oldpass");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->sub, SUB_GP_LOGON_ERROR);
    auto fresh = login(client, "bob01", recovered);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->sub, SUB_GP_LOGON_SUCCESS);
}

TEST_F(LoginServerTest, ConfigurationCarriesPricesAndReward)
{
    ScriptedClient client;
    ASSERT_TRUE(client.connect(port));
    client.send(MDM_GP_LOGON, SUB_GP_CONFIG, CMD_GP_GetConfig{1}.encode());
    auto reply = client.waitFor(MDM_GP_LOGON, SUB_GP_CONFIG);
    ASSERT_TRUE(reply);
    CMD_GP_Config record;
    ASSERT_TRUE(CMD_GP_Config::decode(reply->payload.data(), reply->payload.size(), record));
    EXPECT_EQ(record.dwCouponPrice, config.economy.couponPrices);
    // The field in the record is unsigned while the other tests read the reward as a signed
    // number. The cast keeps the comparison between equal types.
    EXPECT_EQ(record.dwFreeRewardValue, static_cast<uint32_t>(config.economy.phoneBindReward));
    EXPECT_EQ(gbToUtf8(record.szConfigText), config.configText);
    // One request brings two answers: the notice follows the configuration without being asked
    // for.
    EXPECT_TRUE(client.waitFor(MDM_GP_LOGON, SUB_GP_NOTICE));
}

TEST_F(LoginServerTest, ExchangesNeedTheDigestAndAreRecorded)
{
    uint32_t id = registerAccount("carol", "pw1234", "dev");
    // Adds nothing to the gold and 1200 to the coupons. A new account has no coupons, so the sums
    // below start from exactly 1200.
    ASSERT_TRUE(store.adjustBalance(id, 0, 1200));
    // Opens a connection for each exchange, so nothing carries over from one to the next except
    // what the store keeps.
    auto exchange = [&](uint32_t kind, const std::string& number, uint8_t tier, const std::string& digest) {
        ScriptedClient client;
        EXPECT_TRUE(client.connect(port));
        CMD_GP_Charge charge;
        charge.dwUserID = id;
        charge.dwKind = kind;
        charge.szNumber = number;
        charge.szPassword = digest;
        charge.cbTier = tier;
        client.send(MDM_GP_USER, SUB_GP_CHARGE, charge.encode());
        auto reply = client.waitFor(MDM_GP_USER, SUB_GP_CHARGE_RESULT);
        CMD_GP_ChargeResult result;
        EXPECT_TRUE(reply && CMD_GP_ChargeResult::decode(reply->payload.data(), reply->payload.size(), result));
        return result;
    };
    const std::string digest = digestOf("pw1234");
    // The three refusals each break one condition: the digest, the length of the number, the tier.
    // The 1200 - 300 expected after them also proves that none of them took a coupon.
    EXPECT_EQ(exchange(EXCHANGE_PHONE_CARD, "13800138000", 1, digestOf("wrong")).dwResult, 1u);
    EXPECT_EQ(exchange(EXCHANGE_PHONE_CARD, "1380013", 1, digest).dwResult, 1u);  // too short a number
    EXPECT_EQ(exchange(EXCHANGE_QQ_COIN, "12345", 1, digest).dwResult, 1u);  // the QQ page has no tier 1
    auto phone = exchange(EXCHANGE_PHONE_CARD, "13800138000", 1, digest);
    EXPECT_EQ(phone.dwResult, 0u);
    EXPECT_EQ(phone.lCoupon, 1200 - 300);
    // Tier 2 costs 500 coupons here: 900 - 500 leaves 400. That is too little for the tier 3 card
    // below, which costs 1000.
    auto qq = exchange(EXCHANGE_QQ_COIN, "12345", 2, digest);
    EXPECT_EQ(qq.dwResult, 0u);
    EXPECT_EQ(qq.lCoupon, 400);
    EXPECT_EQ(exchange(EXCHANGE_PHONE_CARD, "13800138000", 3, digest).dwResult, 1u);  // 1000 > 400
    // This kind needs no number and no tier and turns the whole remaining balance into gold at ten
    // to one: 400 coupons become 4000 gold and none are left.
    auto gold = exchange(EXCHANGE_COUPON_TO_GOLD, "", 0, digest);
    EXPECT_EQ(gold.dwResult, 0u);
    EXPECT_EQ(gold.lCoupon, 0);
    EXPECT_EQ(gold.lGold, config.economy.startingGold + 4000);

    ScriptedClient client;
    ASSERT_TRUE(client.connect(port));
    client.send(MDM_GP_USER, SUB_GP_EXCHANGE_RECORD_REQ, CMD_GP_UserIDRequest{id}.encode());
    // The request carries just the user id and is answered with two packets, the fragment counts
    // first and the history after them.
    ASSERT_TRUE(client.waitFor(MDM_GP_USER, SUB_GP_DEBRIS_INFO));
    auto historyPacket = client.waitFor(MDM_GP_USER, SUB_GP_EXCHANGE_HISTORY);
    ASSERT_TRUE(historyPacket);
    CMD_GP_ExchangeHistory history;
    ASSERT_TRUE(CMD_GP_ExchangeHistory::decode(historyPacket->payload.data(), historyPacket->payload.size(), history));
    // Seven exchanges were tried and three went through; refused ones leave no record. What lValue
    // means depends on the kind: 400 is the number of coupons turned into gold, while 1 is the
    // tier of the phone card.
    ASSERT_EQ(history.records.size(), 3u);
    EXPECT_EQ(history.records[0].cbKind, HISTORY_GOLD);  // newest first
    EXPECT_EQ(history.records[0].lValue, 400);
    EXPECT_EQ(history.records[1].cbKind, HISTORY_QQ_COIN);
    EXPECT_EQ(history.records[1].dwAmount, 50u);
    EXPECT_EQ(history.records[2].cbKind, HISTORY_PHONE_CARD);
    EXPECT_EQ(history.records[2].lValue, 1);
}

TEST_F(LoginServerTest, GatheredFragmentsPayForTheirCardAndLeaveTheCouponsAlone)
{
    uint32_t id = registerAccount("dora", "pw1234", "dev");
    ASSERT_TRUE(store.adjustBalance(id, 0, 1200));
    // Written straight into the table: 12 fragments of kind 2 and 9 of kind 1. A card takes ten
    // fragments of the kind equal to its tier, so the first is enough for a tier 2 card and the
    // second falls one short of tier 1.
    file.run("INSERT INTO fragments (user_id, kind, count) VALUES (" + std::to_string(id) + ", 2, 12), (" +
             std::to_string(id) + ", 1, 9)");
    ScriptedClient client;
    ASSERT_TRUE(client.connect(port));
    // Sends only and reads nothing, because the type of the answer depends on what paid:
    // SUB_GP_EXCHANGE_DEBRIS_RESULT for fragments, SUB_GP_CHARGE_RESULT for coupons. The caller
    // waits for the one it expects.
    auto phoneCard = [&](uint8_t tier) {
        CMD_GP_Charge charge;
        charge.dwUserID = id;
        charge.dwKind = EXCHANGE_PHONE_CARD;
        charge.szNumber = "13800138000";
        charge.szPassword = digestOf("pw1234");
        charge.cbTier = tier;
        client.send(MDM_GP_USER, SUB_GP_CHARGE, charge.encode());
    };

    phoneCard(2);
    auto reply = client.waitFor(MDM_GP_USER, SUB_GP_EXCHANGE_DEBRIS_RESULT);
    ASSERT_TRUE(reply);
    CMD_GP_ExchangeDebrisResult result;
    ASSERT_TRUE(CMD_GP_ExchangeDebrisResult::decode(reply->payload.data(), reply->payload.size(), result));
    EXPECT_EQ(result.cbResult, 0);
    // 12 fragments less the ten for the card.
    EXPECT_EQ(result.dwValue, 2u) << "fragments left";
    EXPECT_EQ(result.cbValue1, 2);
    EXPECT_EQ(result.cbValue2, 1);
    EXPECT_NE(gbToUtf8(result.szMessage).find("碎片"), std::string::npos);
    EXPECT_EQ(store.findById(id)->fragments[2], 2);
    EXPECT_EQ(store.findById(id)->coupons, 1200) << "no coupon was spent";

    // Nine fragments are not a card: the coupons pay, on the same open connection.
    phoneCard(1);
    auto charged = client.waitFor(MDM_GP_USER, SUB_GP_CHARGE_RESULT);
    ASSERT_TRUE(charged);
    CMD_GP_ChargeResult paid;
    ASSERT_TRUE(CMD_GP_ChargeResult::decode(charged->payload.data(), charged->payload.size(), paid));
    EXPECT_EQ(paid.dwResult, 0u);
    EXPECT_EQ(paid.lCoupon, 1200 - 300);
    EXPECT_EQ(store.findById(id)->fragments[1], 9);

    auto history = store.exchangeHistory(id, EXCHANGE_HISTORY_MAX);
    ASSERT_TRUE(history);
    ASSERT_EQ(history->size(), 2u);
    // The newest entry comes first, so index 1 is the card paid with fragments. It is recorded
    // under the same kind as one paid with coupons, with the tier as its value.
    EXPECT_EQ((*history)[1].kind, HISTORY_PHONE_CARD);
    EXPECT_EQ((*history)[1].value, 2);
    EXPECT_EQ((*history)[1].number, "13800138000");
}

// Some requests carry a user id and no password. The server goes by the address instead: it serves
// them only where the account has signed in before, and registering or logging in counts as
// signing in.
TEST_F(LoginServerTest, IdOnlyRequestsAreAnsweredWhereTheAccountSignedInAndAPhoneBindsOnce)
{
    uint32_t dave = registerAccount("dave", "pw", "dev");  // registering is a sign-in from 127.0.0.1
    uint32_t erin = registerAccount("erin", "pw", "dev");
    const int32_t start = config.economy.startingGold;
    const int32_t reward = config.economy.phoneBindReward;

    ScriptedClient stranger;
    ASSERT_TRUE(stranger.connect(port, "127.0.0.2"));
    stranger.send(MDM_GP_USER, SUB_GP_EXCHANGE_RECORD_REQ, CMD_GP_UserIDRequest{dave}.encode());
    // The history request gets no reply at all from a foreign address, just a closed connection.
    // Binding a phone from there is answered with a refusal text, as the first case below shows.
    EXPECT_TRUE(stranger.closedByServer());
    EXPECT_TRUE(stranger.seen().empty());

    struct Case {
        const char* what;
        uint32_t id;
        const char* phone;
        const char* again;
        const char* from;
        uint32_t result;
        const char* text;
    };
    // The order matters. The first three cases need dave to have no phone yet, the fourth binds
    // one, and the last two depend on that binding. The number in "binding again" is acceptable in
    // itself, so only the earlier binding can refuse it.
    const Case cases[] = {
        {"a stranger elsewhere", dave, "13800138000", "13800138000", "127.0.0.2", 1, "请重新登录后再绑定手机"},
        {"two numbers", dave, "13800138000", "13800138001", nullptr, 1, "手机号码不正确"},
        {"no mobile number", dave, "12800138000", "12800138000", nullptr, 1, "手机号码不正确"},
        {"the owner", dave, "13800138000", "13800138000", nullptr, 0, "绑定成功，获得2000金币"},
        {"binding again", dave, "14700138000", "14700138000", nullptr, 1, "该帐号已绑定手机"},
        {"a number bound elsewhere", erin, "13800138000", "13800138000", nullptr, 1, "该手机号码已绑定其他帐号"},
    };
    for (const Case& c : cases) {
        auto reply = goldRequest(SUB_GP_BIND_PHONE, SUB_GP_BIND_PHONE_RESULT,
                                 CMD_GP_BindPhone{c.id, c.phone, c.again}.encode(), c.from);
        EXPECT_EQ(reply.dwResult, c.result) << c.what;
        // The success text spells out 2000 gold, so it holds only while phoneBindReward has that
        // value. The balance check on the next line follows the configuration.
        EXPECT_EQ(gbToUtf8(reply.szMessage), c.text) << c.what;
        EXPECT_EQ(reply.lGold, c.result == 0 ? start + reward : 0) << c.what;  // a refusal shows no balance
    }
    // The refusals after the binding changed nothing: dave keeps his first number and erin got no
    // reward.
    EXPECT_EQ(store.findById(dave)->phone, "13800138000");
    EXPECT_EQ(store.findById(erin)->gold, start);

    // A login from the other address is a sign-in there too.
    ScriptedClient client;
    auto in = login(client, "erin", "pw", "127.0.0.2");
    ASSERT_TRUE(in);
    ASSERT_EQ(in->sub, SUB_GP_LOGON_SUCCESS);
    EXPECT_EQ(goldRequest(SUB_GP_BIND_PHONE, SUB_GP_BIND_PHONE_RESULT,
                          CMD_GP_BindPhone{erin, "15000000000", "15000000000"}.encode(), "127.0.0.2")
                  .dwResult,
              0u);
}

TEST_F(LoginServerTest, PresentsMoveGoldBetweenAccountsWhenTheDigestMatches)
{
    uint32_t giver = registerAccount("giver", "pw", "dev");
    uint32_t taker = registerAccount("taker", "pw2", "dev");
    uint32_t rich = registerAccount("rich", "pw3", "dev");
    const auto anonymous = store.findByName(build_settings::ANONYMOUS_ACCOUNT);
    ASSERT_TRUE(anonymous);
    const int32_t start = config.economy.startingGold;
    // Brings the balance to 50 below the largest int32_t: start + (max - start - 50) = max - 50. A
    // present of 50 would still fit, so the 51 in the table is the smallest that doesn't.
    ASSERT_TRUE(store.adjustBalance(rich, std::numeric_limits<int32_t>::max() - start - 50, 0));
    struct Case {
        const char* what;
        uint32_t from;
        uint32_t value;
        const char* to;
        std::string digest;
        const char* text;
    };
    // Each case breaks one rule and is valid otherwise, so the text shows which check refused it.
    // A present to oneself gets the same text as one to an unknown name, and start + 1 is just one
    // more than the giver owns.
    const Case cases[] = {
        {"a wrong digest", giver, 100, "taker", digestOf("nope"), "验证失败，请重新登录"},
        {"nobody", giver, 100, "nobody", digestOf("pw"), "赠送对象不存在"},
        {"oneself", giver, 100, "giver", digestOf("pw"), "赠送对象不存在"},
        {"more than he has", giver, static_cast<uint32_t>(start) + 1, "taker", digestOf("pw"), "金币不足"},
        {"past the receiver's limit", giver, 51, "rich", digestOf("pw"), "对方金币已达上限"},
        {"the anonymous account", anonymous->userId, 100, "taker", digestOf(build_settings::ANONYMOUS_PASSWORD),
         "游客帐号不能赠送金币"},
    };
    for (const Case& c : cases) {
        auto reply = goldRequest(SUB_GP_SCORE_GIFT, SUB_GP_PRESENT_RESULT,
                                 CMD_GP_ScoreGift{c.from, c.value, c.to, c.digest}.encode());
        EXPECT_EQ(reply.dwResult, 1u) << c.what;
        EXPECT_EQ(reply.lGold, 0) << c.what;
        EXPECT_EQ(gbToUtf8(reply.szMessage), c.text) << c.what;
    }
    auto given = goldRequest(SUB_GP_SCORE_GIFT, SUB_GP_PRESENT_RESULT,
                             CMD_GP_ScoreGift{giver, 100, "taker", digestOf("pw")}.encode());
    EXPECT_EQ(given.dwResult, 0u);
    EXPECT_EQ(given.lGold, start - 100);
    // Both sides are compared with the starting gold, which also shows that the refused presents
    // before moved nothing.
    EXPECT_EQ(store.findById(taker)->gold, start + 100);
    EXPECT_EQ(store.findById(anonymous->userId)->gold, start);
    EXPECT_EQ(store.findById(rich)->gold, std::numeric_limits<int32_t>::max() - 50);

    // Gold held as the stake of a hand under way stays where it is.
    ASSERT_TRUE(store.holdStake(giver));
    // The same request that succeeded a moment ago, with enough gold left to pay for it, so only
    // the held stake can be the reason for the refusal.
    auto held = goldRequest(SUB_GP_SCORE_GIFT, SUB_GP_PRESENT_RESULT,
                            CMD_GP_ScoreGift{giver, 100, "taker", digestOf("pw")}.encode());
    EXPECT_EQ(gbToUtf8(held.szMessage), "牌局进行中，金币暂时不能赠送");
}

TEST_F(LoginServerTest, TheAnonymousAccountCannotExchange)
{
    const auto anonymous = store.findByName(build_settings::ANONYMOUS_ACCOUNT);
    // The account gets coupons and the request below carries the right password, so neither a lack
    // of funds nor a wrong digest can explain the refusal.
    ASSERT_TRUE(anonymous && store.adjustBalance(anonymous->userId, 0, 500));
    ScriptedClient client;
    ASSERT_TRUE(client.connect(port));
    CMD_GP_Charge charge;
    charge.dwUserID = anonymous->userId;
    charge.dwKind = EXCHANGE_COUPON_TO_GOLD;
    charge.szPassword = digestOf(build_settings::ANONYMOUS_PASSWORD);
    client.send(MDM_GP_USER, SUB_GP_CHARGE, charge.encode());
    auto reply = client.waitFor(MDM_GP_USER, SUB_GP_CHARGE_RESULT);
    CMD_GP_ChargeResult result;
    ASSERT_TRUE(reply && CMD_GP_ChargeResult::decode(reply->payload.data(), reply->payload.size(), result));
    EXPECT_EQ(result.dwResult, 1u);
    // A refusal reports 0 instead of the balance. The 500 coupons are still there, as the store
    // shows.
    EXPECT_EQ(result.lCoupon, 0);
    EXPECT_EQ(store.findById(anonymous->userId)->coupons, 500);
}

// The bystander is served before and after the three bad clients on one and the same connection,
// so a fault that reached beyond the offender would show as a missing second answer.
TEST_F(LoginServerTest, BadInputDropsOnlyThatClient)
{
    ScriptedClient bystander;
    ASSERT_TRUE(bystander.connect(port));
    bystander.send(MDM_GP_LOGON, SUB_GP_CONFIG, CMD_GP_GetConfig{1}.encode());
    ASSERT_TRUE(bystander.waitFor(MDM_GP_LOGON, SUB_GP_CONFIG));

    ScriptedClient wrongSize;
    ASSERT_TRUE(wrongSize.connect(port));
    // Sent through the regular framer, so the packet itself is well formed. Only its 75-byte
    // payload doesn't have the size of a login record.
    wrongSize.send(MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, std::vector<uint8_t>(75, 'a'));
    EXPECT_TRUE(wrongSize.closedByServer());

    ScriptedClient garbage;
    ASSERT_TRUE(garbage.connect(port));
    // sendRaw bypasses the framer: these 64 equal bytes carry neither a valid header nor
    // encryption.
    garbage.sendRaw(std::vector<uint8_t>(64, 0x41));
    EXPECT_TRUE(garbage.closedByServer());

    // A packet scrambled with another connection's cipher state fails its check code.
    ScriptedClient wrongCipher;
    ASSERT_TRUE(wrongCipher.connect(port));
    // A normal exchange first, so the connection is established and its cipher state has moved on
    // before the foreign packet arrives.
    wrongCipher.send(MDM_GP_LOGON, SUB_GP_CONFIG, CMD_GP_GetConfig{1}.encode());
    ASSERT_TRUE(wrongCipher.waitFor(MDM_GP_LOGON, SUB_GP_CONFIG));
    std::vector<uint8_t> replay;
    {
        ClientSock other(ClientSock::Server::Login);
        PacketBuffer buffer;
        // The length is passed as 4 because the literal contains zero bytes, at which a string
        // length would stop. This first packet is never sent; encrypting it only advances the
        // state of the other connection.
        std::size_t size = packet::layOutPlain(buffer, MDM_GP_LOGON, SUB_GP_CONFIG, "\1\0\0\0", 4);
        other.encryptBuffer(buffer, size);  // the first packet of another connection
        size = packet::layOutPlain(buffer, MDM_GP_LOGON, SUB_GP_CONFIG, "\1\0\0\0", 4);
        size = other.encryptBuffer(buffer, size);
        // XOR with a nonzero value is certain to change the byte, so the packet is damaged even if
        // the two cipher states should happen to agree.
        buffer[8] ^= 0x5A;
        replay.assign(buffer, buffer + size);
    }
    wrongCipher.sendRaw(replay);
    EXPECT_TRUE(wrongCipher.closedByServer());

    bystander.send(MDM_GP_LOGON, SUB_GP_CONFIG, CMD_GP_GetConfig{1}.encode());
    EXPECT_TRUE(bystander.waitFor(MDM_GP_LOGON, SUB_GP_CONFIG));
}

// The name has to be complete GB2312 text with something visible in it. All cases get the text for
// an unacceptable name, even the one that would become the taken name X if its stray byte were
// dropped.
TEST_F(LoginServerTest, NamesMustConvertExactlyAndShowSomething)
{
    ASSERT_NE(registerAccount("X", "pw", "d1"), 0u);
    struct Case {
        const char* what;
        std::string gbName;
    };
    // B0 is a lead byte with nothing after it. 81 40 lies outside GB2312, whose bytes start at A1,
    // though the wider GBK has it. A1 A1 is the full-width space, which is valid but shows
    // nothing.
    const Case cases[] = {
        {"a taken name and an incomplete character", "X\xB0"},
        {"a character GB2312 lacks", "Y\x81\x40"},
        {"a space", " "},
        {"spaces", "   "},
        {"an ideographic space", "\xA1\xA1"},
    };
    for (const Case& c : cases) {
        auto reply = firstReply(MDM_GP_LOGON, SUB_GP_REGISTER_ACCOUNTS, registration(c.gbName, "d2"));
        EXPECT_EQ(errorText(reply), "帐号或密码不符合要求") << c.what;
    }
    // Nor do those bytes log in to the account they would have been shortened to.
    auto asX = firstReply(MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, logonRequest("X\xB0", digestOf("pw")));
    EXPECT_EQ(errorText(asX), "帐号或密码错误，请重新输入");
    EXPECT_EQ(file.number("SELECT COUNT(*) FROM accounts"), 2);  // X and the anonymous account
}

TEST_F(LoginServerTest, TheDatabaseHoldsASaltedHashAndOldDigestsAreReplacedAtLogin)
{
    ASSERT_NE(registerAccount("first", "same-pw", "d"), 0u);
    ASSERT_NE(registerAccount("second", "same-pw", "d"), 0u);
    const std::string stored = store.findByName("first")->credential;
    EXPECT_EQ(stored.rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(stored.find(digestOf("same-pw")), std::string::npos);
    // Both accounts have the same password, so only a salt of their own can make the two stored
    // strings differ.
    EXPECT_NE(stored, store.findByName("second")->credential);  // salted
    // What a copy of the file holds does not log in.
    auto copied = firstReply(MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, logonRequest("first", stored));
    EXPECT_EQ(copied->sub, SUB_GP_LOGON_ERROR);

    // A row an older build wrote holds the bare digest: it logs in, and the hash takes its place.
    NewAccount veteran;
    veteran.name = "veteran";
    veteran.credential = digestOf("old-pw");
    uint32_t id = 0;
    ASSERT_EQ(store.createAccount(veteran, id), CreateResult::Created);
    // The first login is checked against the bare digest and swaps in the hash. The second is
    // checked against that hash, which proves it was made from the same password.
    for (int round = 0; round < 2; ++round) {
        ScriptedClient client;
        auto in = login(client, "veteran", "old-pw");
        ASSERT_TRUE(in);
        EXPECT_EQ(in->sub, SUB_GP_LOGON_SUCCESS) << round;
        EXPECT_EQ(store.findById(id)->credential.rfind("$argon2id$", 0), 0u) << round;
    }
    ScriptedClient client;
    EXPECT_EQ(login(client, "veteran", "wrong")->sub, SUB_GP_LOGON_ERROR);
}

// Both ways of writing are tried, changing balances and creating an account. The client gets a
// message to try again later, and the cause goes to the log.
TEST_F(LoginServerTest, AFullDiskIsReportedAsAStorageError)
{
    uint32_t giver = registerAccount("giver", "pw", "dev");
    uint32_t taker = registerAccount("taker", "pw", "dev");
    // Declared outside the block so that the results can be checked after it. The disk is full
    // only inside: both accounts must be registered before it, and the balances are read once it
    // is over.
    CMD_GP_GoldResult present;
    std::optional<ScriptedClient::Packet> registered;
    {
        servertest::FullDisk full;
        present = goldRequest(SUB_GP_SCORE_GIFT, SUB_GP_PRESENT_RESULT,
                              CMD_GP_ScoreGift{giver, 100, "taker", digestOf("pw")}.encode());
        registered = firstReply(MDM_GP_LOGON, SUB_GP_REGISTER_ACCOUNTS, registration("newcomer", "dev2"));
    }
    EXPECT_EQ(present.dwResult, 1u);
    EXPECT_EQ(gbToUtf8(present.szMessage), "数据保存失败，请稍后再试");
    EXPECT_EQ(errorText(registered), "注册失败，请稍后再试");
    EXPECT_GE(lines.containing("storage error in changing a balance"), 1u) << lines.all();
    EXPECT_GE(lines.containing("storage error in creating an account"), 1u);
    // Neither half of the present was kept: nothing was taken from the giver and nothing reached
    // the receiver.
    EXPECT_EQ(store.findById(giver)->gold, config.economy.startingGold);
    EXPECT_EQ(store.findById(taker)->gold, config.economy.startingGold);
}

namespace {

class LoginServerLimitsTest : public LoginServerTest {
protected:
    // Runs before SetUp, which builds the server with config and replaces only the credential
    // limits, so the values set here reach the server.
    LoginServerLimitsTest()
    {
        config.accounts.accountsPerDevicePerDay = 2;
        config.accounts.registrationsPerAddressPerHour = 3;
        LoginLimits& logins = config.accounts.logins;
        logins.failuresPerConnection = 3;
        logins.failuresBeforeBackOff = 5;
        // With the first and the longest back-off equal, the wait can't grow. One minute is far
        // longer than the guessing test needs, so the account doesn't become free again halfway
        // through.
        logins.firstBackOff = logins.longestBackOff = std::chrono::minutes(1);
        // Short enough for dozens of refusals in one test, yet long enough to be measured.
        logins.refusalDelay = std::chrono::milliseconds(20);
        logins.loggedPerInterval = 5;
        logins.logInterval = std::chrono::milliseconds(500);
    }
};

}  // namespace

TEST_F(LoginServerLimitsTest, EachDeviceAndAddressCreatesOnlyAFewAccounts)
{
    struct Case {
        const char* name;
        const char* device;
        const char* from;
        const char* refusal;
    };
    const Case cases[] = {
        {"farm1", "device-A", "127.0.0.1", ""},
        {"farm2", "device-A", "127.0.0.1", ""},
        {"farm3", "device-A", "127.0.0.4", "本机今天注册的帐号已达上限，请明天再试"},
        {"farm4", "device-B", "127.0.0.1", ""},
        {"farm5", "device-C", "127.0.0.1", "注册过于频繁，请稍后再试"},
        {"farm6", "device-C", "127.0.0.3", ""},
    };
    for (const Case& c : cases) {
        auto reply = firstReply(MDM_GP_LOGON, SUB_GP_REGISTER_ACCOUNTS, registration(c.name, c.device), c.from);
        // Needed because errorText gives "" for a missing reply too, which is just what the
        // successful cases expect.
        ASSERT_TRUE(reply) << c.name;
        EXPECT_EQ(errorText(reply), c.refusal) << c.name;
    }
    EXPECT_FALSE(store.findByName("farm3"));
    EXPECT_FALSE(store.findByName("farm5"));
}

// Three limits work together: a connection closes after its third refusal, an account backs off
// after five wrong passwords, and an address from which the owner has signed in is exempt from
// that back-off.
TEST_F(LoginServerLimitsTest, GuessesAreSlowedPerAccountAndTheOwnerStillGetsIn)
{
    ASSERT_NE(registerAccount("victim", "secret", "dev"), 0u);  // the owner signed in from 127.0.0.1
    size_t wrong = 0, unchecked = 0, closed = 0;
    const size_t connections = 20;
    for (size_t c = 0; c < connections; ++c) {
        ScriptedClient guesser;
        ASSERT_TRUE(guesser.connect(port, "127.0.0.2"));
        // Ten is only an upper bound. The server closes the connection after three refusals, so
        // the fourth round reads no reply, gets an empty text and leaves the loop.
        for (int guess = 0; guess < 10; ++guess) {
            guesser.send(MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS,
                         logonRequest("victim", digestOf("guess" + std::to_string(guess))));
            const std::string text = errorText(guesser.next());
            if (text.empty()) break;
            // The comparison adds 0 or 1. Two texts are counted apart: one for a password that was
            // checked and found wrong, one for an attempt that wasn't checked at all.
            wrong += text == "帐号或密码错误，请重新输入";
            unchecked += text == "尝试次数过多，请稍后再试";
        }
        closed += guesser.closedByServer();
    }
    EXPECT_EQ(closed, connections);  // each after its third wrong answer
    // The first connection uses up three checked guesses and the second two more. Its third guess
    // is already refused unchecked, as are all later ones: 20 * 3 - 5 = 55.
    EXPECT_EQ(wrong, 5u);  // then the account backs off
    EXPECT_EQ(unchecked, connections * 3 - 5);

    // While it backs off, not even the right password is checked for a stranger, and he waits
    // for his answer...
    ScriptedClient stranger;
    // A steady clock, since a change of the system time would falsify the measured wait. The time
    // includes connecting, so it can only be longer than the delay itself.
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(errorText(login(stranger, "victim", "secret", "127.0.0.2")), "尝试次数过多，请稍后再试");
    EXPECT_GE(std::chrono::steady_clock::now() - asked, config.accounts.logins.refusalDelay);
    // ...but the owner, who signed in from his address before, gets in.
    ScriptedClient owner;
    auto in = login(owner, "victim", "secret");
    ASSERT_TRUE(in);
    EXPECT_EQ(in->sub, SUB_GP_LOGON_SUCCESS);

    // A few lines per interval; the rest are summed up when it ends.
    const size_t attempts = connections * 3 + 1;
    size_t summed = 0, summaries = 0;
    // Waits at most 40 * 50 ms = 2 s, which is four log intervals, and stops as soon as written
    // and summed lines account for all attempts.
    for (int wait = 0;
         wait < 40 && summed + lines.containing("wrong login for") + lines.containing("not checked") < attempts;
         ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // matching returns all summaries logged so far, so the sums start from zero in each round;
        // otherwise earlier ones would count twice.
        summed = 0;
        summaries = 0;
        for (const std::string& line : lines.matching("login: wrong logins: ")) {
            // stoul reads the digits right after the prefix and ignores the text that follows
            // them.
            summed += std::stoul(line.substr(std::string("login: wrong logins: ").size()));
            ++summaries;
        }
    }
    const size_t written = lines.containing("wrong login for") + lines.containing("not checked");
    EXPECT_EQ(written + summed, attempts);
    // Each summary closes one interval, and one more may still be open, with up to five lines in
    // each. If all 61 attempts fell into one interval, there would be 5 lines and one summary of
    // 56.
    EXPECT_LE(written, 5 * (summaries + 1));
    EXPECT_GE(summaries, 1u);
}
