// The desktop's payment sandbox against the real embedded servers: a purchase credits the
// buyer's account in the database and the game server tells his connected client the new
// gold; everything a sandbox must refuse, it refuses, and says so.
#include <gtest/gtest.h>

#include "core/HostBridge.h"
#include "engine/Ref.h"
#include "host/desktop/EmbeddedServers.h"
#include "host/desktop/PayDisplay.h"
#include "host/desktop/SandboxPayments.h"
#include "protocol/RoomProtocol.h"
#include "server/ServerHost.h"
#include "tests/support/ScriptedClient.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestAccounts.h"

namespace {

using desktop::SandboxPayments;

TEST(SandboxPaymentsTest, ABuyerIsAPlainDecimalUserId)
{
    // Ids run from 1 to 4294967295, the most 32 bits hold. One more must be refused, since it
    // would wrap to 0. Signs, spaces and trailing letters are refused, and so are eleven digits,
    // although their value is just 1.
    const struct {
        const char* text;
        std::optional<std::uint32_t> buyer;
    } cases[] = {
        {"4321", 4321u},       {"4294967295", 4294967295u}, {"4294967296", std::nullopt},
        {"0", std::nullopt},   {"", std::nullopt},          {"-5", std::nullopt},
        {" 12", std::nullopt}, {"12a", std::nullopt},       {"00000000001", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(SandboxPayments::buyerOf(c.text), c.buyer) << c.text;
}

// Starts real embedded servers on a fresh database holding one account with 5000 gold, whose id
// the tests use as the buyer. A failed assertion in SetUp keeps the test body from running.
class SandboxPaymentsRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(servers.start(data.file(desktop::EmbeddedServers::kDatabaseFileName), 0, error)) << error;
        zipai_server::NewAccount account = supporttest::testAccount("buyer01", "secret01");
        account.gold = 5000;
        userId = supporttest::createAccount(store(), account);
        ASSERT_NE(userId, 0u);
    }

    // This is the running server's own store, so the tests see the balances the server works with.
    zipai_server::AccountStore& store() { return servers.host()->store(); }
    // Reads the account anew at each call. It must exist, because the result is dereferenced
    // without a check.
    std::int32_t goldInDatabase() { return store().findById(userId)->gold; }

    // Members are destroyed in reverse order, so the servers go before the folder that holds their
    // database.
    supporttest::TempDir data;
    desktop::EmbeddedServers servers;
    std::uint32_t userId = 0;
};

TEST_F(SandboxPaymentsRoad, APurchaseCreditsTheAccountAndTheConnectedClientHearsItsNewGold)
{
    supporttest::ScriptedClient client;
    ASSERT_TRUE(client.connect(servers.gamePort()));
    protocol::CMD_GR_LogonUserID login;
    login.dwUserID = userId;
    login.szPassword = zipai_server::digestOf("secret01");
    ASSERT_TRUE(client.send(protocol::MDM_GR_LOGON, protocol::SUB_GR_LOGON_USERID, login.encode()));
    // The purchase must wait for the end of the login: the server can send the new gold only to a
    // client it knows to be connected as this user.
    ASSERT_TRUE(client.waitFor(protocol::MDM_GR_LOGON, protocol::SUB_GR_LOGON_FINISH));

    SandboxPayments sandbox(*servers.host());
    desktop::PayDisplay display;
    display.useSandbox(&sandbox);
    pay(std::to_string(userId).c_str(), 10, 0);

    // The expected credit is worked out from the economy's own rate, so a change of its default
    // does not break the test.
    const std::int32_t credited = 10 * zipai_server::Economy{}.sandboxGoldPerUnit;
    EXPECT_EQ(goldInDatabase(), 5000 + credited);
    const auto score = client.waitFor(protocol::MDM_GR_USER, protocol::SUB_GR_USER_SCORE);
    ASSERT_TRUE(score);
    protocol::CMD_GR_UserScore reply;
    ASSERT_TRUE(protocol::CMD_GR_UserScore::decode(score->payload.data(), score->payload.size(), reply));
    EXPECT_EQ(reply.dwUserID, userId);
    EXPECT_EQ(reply.lGold, 5000 + credited);
    const std::string line = display.shownLine();
    EXPECT_NE(line.find("Sandbox"), std::string::npos) << line;
    EXPECT_NE(line.find("No money was taken"), std::string::npos) << line;
    engine::AutoreleasePool::current().drain();
}

TEST_F(SandboxPaymentsRoad, WhatTheSandboxMustNotCreditItRefuses)
{
    SandboxPayments sandbox(*servers.host());
    const std::string me = std::to_string(userId);
    // The first two cases differ: one text is no id at all, the other is a well-formed id without
    // an account, as the database holds only the buyer. The amounts test zero, a negative number
    // and one more than the largest allowed.
    const struct {
        std::string buyer;
        int amount;
        const char* said;
    } refusals[] = {
        {"not-a-user", 10, "no such user id"},
        {std::to_string(userId + 1000), 10, "no such account"},
        {me, 0, "outside what the sandbox takes"},
        {me, -5, "outside what the sandbox takes"},
        {me, zipai_server::Economy{}.sandboxLargestAmount + 1, "outside what the sandbox takes"},
    };
    for (const auto& refusal : refusals) {
        // Calls the sandbox directly, without pay() and the display, since the refusal is in the
        // line it returns.
        const std::string line = sandbox.carryOut({refusal.buyer, refusal.amount, 0});
        EXPECT_NE(line.find(refusal.said), std::string::npos) << line;
        EXPECT_NE(line.find("refused"), std::string::npos) << line;
    }
    EXPECT_EQ(goldInDatabase(), 5000) << "nothing was credited";

    // A balance is never pushed past what its 32-bit field holds.
    ASSERT_TRUE(store().adjustBalance(userId, 2147483647 - 5000 - 100, 0));
    // The adjustment leaves the balance 100 below 2147483647, the largest 32-bit signed value.
    // Even one unit would credit more than that, so it must be refused.
    EXPECT_NE(sandbox.carryOut({me, 1, 0}).find("limit"), std::string::npos);
    // The refused purchase leaves the balance as it was; it is not filled up to the limit with
    // part of the credit.
    EXPECT_EQ(goldInDatabase(), 2147483647 - 100);
}

}  // namespace
