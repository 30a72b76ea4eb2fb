// The login server over real loopback sockets, driven by the client's own framer.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <thread>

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

constexpr uint16_t kGamePort = 45678;

class LoginServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(store.open(":memory:", error)) << error;
        server = std::make_unique<LoginServer>(loop, store, config,
                                               LoginServer::GameServerInfo{kGamePort, [] { return 7u; }});
        ASSERT_TRUE(server->prepare());
        port = server->listen(0);
        ASSERT_NE(port, 0);
        thread = std::thread([this] { loop.run(); });
    }
    void TearDown() override
    {
        loop.stop();
        thread.join();
    }

    // Registers on a fresh connection and reads the whole welcome; the new user id.
    uint32_t registerAccount(const std::string& name, const std::string& password, const std::string& device)
    {
        ScriptedClient client;
        EXPECT_TRUE(client.connect(port));
        CMD_GP_RegisterAccounts reg;
        reg.wFaceID = 22;
        reg.cbGender = 2;
        reg.szAccounts = utf8ToGb(name);
        reg.szPassword = digestOf(password);
        reg.szMachineID = device;
        EXPECT_TRUE(client.send(MDM_GP_LOGON, SUB_GP_REGISTER_ACCOUNTS, reg.encode()));
        auto success = client.waitFor(MDM_GP_LOGON, SUB_GP_LOGON_SUCCESS);
        if (!success) return 0;
        CMD_GP_LogonSuccess record;
        EXPECT_TRUE(CMD_GP_LogonSuccess::decode(success->payload.data(), success->payload.size(), record));
        EXPECT_TRUE(client.waitFor(MDM_GP_LOGON, SUB_GP_LOGON_FINISH));
        return record.dwUserID;
    }

    std::optional<ScriptedClient::Packet> login(ScriptedClient& client, const std::string& name,
                                                const std::string& password)
    {
        EXPECT_TRUE(client.connect(port));
        CMD_GP_LogonByAccounts logon;
        logon.szAccounts = utf8ToGb(name);
        logon.szPassword = digestOf(password);
        client.send(MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, logon.encode());
        return client.next();
    }

    ServerConfig config;
    AccountStore store;
    EventLoop loop;
    std::unique_ptr<LoginServer> server;
    uint16_t port = 0;
    std::thread thread;
};

}  // namespace

TEST_F(LoginServerTest, RegistrationWelcomesWithEverythingTheLobbyNeeds)
{
    ScriptedClient client;
    ASSERT_TRUE(client.connect(port));
    CMD_GP_RegisterAccounts reg;
    reg.wFaceID = 25;
    reg.cbGender = 2;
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
    EXPECT_EQ(servers[0].dwServerAddr, htonl(INADDR_LOOPBACK));
    EXPECT_EQ(servers[0].dwOnLineCount, 7u);

    CMD_GP_UserLevelResult levels, cells;
    auto first = client.next();
    auto second = client.next();
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(CMD_GP_UserLevelResult::decode(first->payload.data(), first->payload.size(), levels));
    ASSERT_TRUE(CMD_GP_UserLevelResult::decode(second->payload.data(), second->payload.size(), cells));
    EXPECT_EQ(levels.dwKindID, 0u);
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
    again.szPassword = digestOf("x");
    client.send(MDM_GP_LOGON, SUB_GP_REGISTER_ACCOUNTS, again.encode());
    auto refused = client.next();
    ASSERT_TRUE(refused);
    ASSERT_EQ(refused->sub, SUB_GP_LOGON_ERROR);
    CMD_GP_LogonError error;
    ASSERT_TRUE(CMD_GP_LogonError::decode(refused->payload.data(), refused->payload.size(), error));
    EXPECT_EQ(gbToUtf8(error.szErrorDescribe), "该帐号已被注册，请换一个帐号");

    auto anonymous = login(client, build_settings::ANONYMOUS_ACCOUNT, build_settings::ANONYMOUS_PASSWORD);
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->sub, SUB_GP_LOGON_SUCCESS);
}

TEST_F(LoginServerTest, OnlyTheRegisteringDeviceRecoversAPassword)
{
    ASSERT_NE(registerAccount("bob01", "oldpass", "phone-A"), 0u);
    struct Case {
        const char* device;
        uint32_t expectedResult;
    };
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
        recovered = result.szPassword;
    }
    ASSERT_GE(recovered.size(), 8u);
    EXPECT_TRUE(sameDigest(store.findByName("bob01")->digest, digestOf(recovered)));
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
    EXPECT_EQ(record.dwFreeRewardValue, static_cast<uint32_t>(config.economy.phoneBindReward));
    EXPECT_EQ(gbToUtf8(record.szConfigText), config.configText);
    EXPECT_TRUE(client.waitFor(MDM_GP_LOGON, SUB_GP_NOTICE));
}

TEST_F(LoginServerTest, ExchangesNeedTheDigestAndAreRecorded)
{
    uint32_t id = registerAccount("carol", "pw1234", "dev");
    ASSERT_TRUE(store.adjustBalance(id, 0, 1200));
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
    EXPECT_EQ(exchange(EXCHANGE_PHONE_CARD, "13800138000", 1, digestOf("wrong")).dwResult, 1u);
    EXPECT_EQ(exchange(EXCHANGE_PHONE_CARD, "1380013", 1, digest).dwResult, 1u);  // too short a number
    EXPECT_EQ(exchange(EXCHANGE_QQ_COIN, "12345", 1, digest).dwResult, 1u);  // the QQ page has no tier 1
    auto phone = exchange(EXCHANGE_PHONE_CARD, "13800138000", 1, digest);
    EXPECT_EQ(phone.dwResult, 0u);
    EXPECT_EQ(phone.lCoupon, 1200 - 300);
    auto qq = exchange(EXCHANGE_QQ_COIN, "12345", 2, digest);
    EXPECT_EQ(qq.dwResult, 0u);
    EXPECT_EQ(qq.lCoupon, 400);
    EXPECT_EQ(exchange(EXCHANGE_PHONE_CARD, "13800138000", 3, digest).dwResult, 1u);  // 1000 > 400
    auto gold = exchange(EXCHANGE_COUPON_TO_GOLD, "", 0, digest);
    EXPECT_EQ(gold.dwResult, 0u);
    EXPECT_EQ(gold.lCoupon, 0);
    EXPECT_EQ(gold.lGold, config.economy.startingGold + 4000);

    ScriptedClient client;
    ASSERT_TRUE(client.connect(port));
    client.send(MDM_GP_USER, SUB_GP_EXCHANGE_RECORD_REQ, CMD_GP_UserIDRequest{id}.encode());
    ASSERT_TRUE(client.waitFor(MDM_GP_USER, SUB_GP_DEBRIS_INFO));
    auto historyPacket = client.waitFor(MDM_GP_USER, SUB_GP_EXCHANGE_HISTORY);
    ASSERT_TRUE(historyPacket);
    CMD_GP_ExchangeHistory history;
    ASSERT_TRUE(CMD_GP_ExchangeHistory::decode(historyPacket->payload.data(), historyPacket->payload.size(), history));
    ASSERT_EQ(history.records.size(), 3u);
    EXPECT_EQ(history.records[0].cbKind, HISTORY_GOLD);  // newest first
    EXPECT_EQ(history.records[0].lValue, 400);
    EXPECT_EQ(history.records[1].cbKind, HISTORY_QQ_COIN);
    EXPECT_EQ(history.records[1].dwAmount, 50u);
    EXPECT_EQ(history.records[2].cbKind, HISTORY_PHONE_CARD);
    EXPECT_EQ(history.records[2].lValue, 1);
}

TEST_F(LoginServerTest, PhoneBindingRewardsOnce)
{
    uint32_t id = registerAccount("dave", "pw", "dev");
    auto bind = [&](const std::string& phone, const std::string& again) {
        ScriptedClient client;
        EXPECT_TRUE(client.connect(port));
        client.send(MDM_GP_USER, SUB_GP_BIND_PHONE, CMD_GP_BindPhone{id, phone, again}.encode());
        auto reply = client.waitFor(MDM_GP_USER, SUB_GP_BIND_PHONE_RESULT);
        CMD_GP_GoldResult result;
        EXPECT_TRUE(reply && CMD_GP_GoldResult::decode(reply->payload.data(), reply->payload.size(), result));
        return result;
    };
    EXPECT_EQ(bind("13800138000", "13800138001").dwResult, 1u);
    EXPECT_EQ(bind("12800138000", "12800138000").dwResult, 1u);
    auto first = bind("13800138000", "13800138000");
    EXPECT_EQ(first.dwResult, 0u);
    EXPECT_EQ(first.lGold, config.economy.startingGold + config.economy.phoneBindReward);
    auto second = bind("14700138000", "14700138000");
    EXPECT_EQ(second.dwResult, 0u);
    EXPECT_EQ(second.lGold, first.lGold);
}

TEST_F(LoginServerTest, PresentsMoveGoldBetweenAccountsWhenTheDigestMatches)
{
    uint32_t giver = registerAccount("giver", "pw", "dev");
    ASSERT_NE(registerAccount("taker", "pw2", "dev"), 0u);
    auto present = [&](uint32_t value, const std::string& to, const std::string& digest) {
        ScriptedClient client;
        EXPECT_TRUE(client.connect(port));
        client.send(MDM_GP_USER, SUB_GP_SCORE_GIFT, CMD_GP_ScoreGift{giver, value, to, digest}.encode());
        auto reply = client.waitFor(MDM_GP_USER, SUB_GP_PRESENT_RESULT);
        CMD_GP_GoldResult result;
        EXPECT_TRUE(reply && CMD_GP_GoldResult::decode(reply->payload.data(), reply->payload.size(), result));
        return result;
    };
    const int32_t start = config.economy.startingGold;
    EXPECT_EQ(present(100, "taker", digestOf("nope")).dwResult, 1u);
    EXPECT_EQ(present(100, "nobody", digestOf("pw")).dwResult, 1u);
    EXPECT_EQ(present(100, "giver", digestOf("pw")).dwResult, 1u);  // not to oneself
    EXPECT_EQ(present(static_cast<uint32_t>(start) + 1, "taker", digestOf("pw")).dwResult, 1u);
    auto given = present(100, "taker", digestOf("pw"));
    EXPECT_EQ(given.dwResult, 0u);
    EXPECT_EQ(given.lGold, start - 100);
    EXPECT_EQ(store.findByName("taker")->gold, start + 100);
}

TEST_F(LoginServerTest, BadInputDropsOnlyThatClient)
{
    ScriptedClient bystander;
    ASSERT_TRUE(bystander.connect(port));
    bystander.send(MDM_GP_LOGON, SUB_GP_CONFIG, CMD_GP_GetConfig{1}.encode());
    ASSERT_TRUE(bystander.waitFor(MDM_GP_LOGON, SUB_GP_CONFIG));

    ScriptedClient wrongSize;
    ASSERT_TRUE(wrongSize.connect(port));
    wrongSize.send(MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, std::vector<uint8_t>(75, 'a'));
    EXPECT_TRUE(wrongSize.closedByServer());

    ScriptedClient garbage;
    ASSERT_TRUE(garbage.connect(port));
    garbage.sendRaw(std::vector<uint8_t>(64, 0x41));
    EXPECT_TRUE(garbage.closedByServer());

    // A packet scrambled with another connection's cipher state fails its check code.
    ScriptedClient wrongCipher;
    ASSERT_TRUE(wrongCipher.connect(port));
    wrongCipher.send(MDM_GP_LOGON, SUB_GP_CONFIG, CMD_GP_GetConfig{1}.encode());
    ASSERT_TRUE(wrongCipher.waitFor(MDM_GP_LOGON, SUB_GP_CONFIG));
    std::vector<uint8_t> replay;
    {
        ClientSock other(ClientSock::Server::Login);
        PacketBuffer buffer;
        std::size_t size = packet::layOutPlain(buffer, MDM_GP_LOGON, SUB_GP_CONFIG, "\1\0\0\0", 4);
        other.encryptBuffer(buffer, size);  // the first packet of another connection
        size = packet::layOutPlain(buffer, MDM_GP_LOGON, SUB_GP_CONFIG, "\1\0\0\0", 4);
        size = other.encryptBuffer(buffer, size);
        buffer[8] ^= 0x5A;
        replay.assign(buffer, buffer + size);
    }
    wrongCipher.sendRaw(replay);
    EXPECT_TRUE(wrongCipher.closedByServer());

    bystander.send(MDM_GP_LOGON, SUB_GP_CONFIG, CMD_GP_GetConfig{1}.encode());
    EXPECT_TRUE(bystander.waitFor(MDM_GP_LOGON, SUB_GP_CONFIG));
}
