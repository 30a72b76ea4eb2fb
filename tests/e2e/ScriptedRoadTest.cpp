// The scripted player on the roads in: quick start as a new guest, an account typed into the
// login dialog, a registration typed into its dialog; then every popup of the lobby and out
// again with the back key. What the player did shows in the servers' store afterwards.
#include <gtest/gtest.h>

#include <algorithm>

#include "GameRun.h"
#include "core/StoredSettings.h"
#include "host/autoplay/ScriptedPlayer.h"
#include "tests/support/TestAccounts.h"

using autoplay::PlayerPlan;
using autoplay::ScriptedPlayer;

namespace {

class ScriptedRoadTest : public e2etest::GameRun {
protected:
    int playPlan(const PlayerPlan& plan)
    {
        return play([plan](autoplay::InputSink& input) { return std::make_unique<ScriptedPlayer>(input, plan); });
    }
    const ScriptedPlayer& player() const { return *static_cast<const ScriptedPlayer*>(driver()); }
    bool reached(const std::string& screen) const
    {
        const std::vector<std::string>& seen = player().reached();
        return std::find(seen.begin(), seen.end(), screen) != seen.end();
    }
};

TEST_F(ScriptedRoadTest, AQuickStartGuestOpensEveryLobbyPopupBindsAPhoneAndLeavesByTheBackKey)
{
    PlayerPlan plan;
    plan.visitLobbyPopups = true;
    ASSERT_EQ(playPlan(plan), 0) << output();

    const std::vector<std::string> road = {"start screen",   "lobby",        "new-player chest",  "new-player reward",
                                           "shop",           "exchange box", "free-reward panel", "phone binding",
                                           "binding answer", "start screen"};
    EXPECT_EQ(player().reached(), road);
    // The guest the quick start registered is saved, and the binding paid him in the store.
    const std::string guest = stored_settings::account();
    ASSERT_FALSE(guest.empty());
    const auto account = servers.store().findByName(guest);
    ASSERT_TRUE(account) << guest;
    EXPECT_EQ(account->gold, 5000 + 2000) << "the starting gold and the binding reward";
    EXPECT_EQ(account->phone.size(), 11u);
    EXPECT_TRUE(account->phoneRewarded);
    EXPECT_EQ(account->heldGold, 0);
}

TEST_F(ScriptedRoadTest, AnAccountTypedIntoTheLoginDialogReachesTheLobbyAndIsSaved)
{
    zipai_server::NewAccount account = supporttest::testAccount("typist7", "secret77");
    account.gold = 12345;
    supporttest::createAccount(servers.store(), account);
    PlayerPlan plan;
    plan.entry = PlayerPlan::Entry::AccountLogin;
    plan.account = "typist7";
    plan.password = "secret77";
    ASSERT_EQ(playPlan(plan), 0) << output();

    EXPECT_TRUE(reached("login dialog"));
    EXPECT_TRUE(reached("lobby"));
    EXPECT_FALSE(reached("new-player chest")) << "an old account has no gift";
    EXPECT_EQ(stored_settings::account(), "typist7");
    EXPECT_EQ(stored_settings::password(), "secret77");
}

TEST_F(ScriptedRoadTest, ARegistrationTypedIntoItsDialogMakesTheAccountWithTheTypedName)
{
    PlayerPlan plan;
    plan.entry = PlayerPlan::Entry::Registration;
    plan.seed = 5;
    ASSERT_EQ(playPlan(plan), 0) << output();

    EXPECT_TRUE(reached("registration dialog"));
    EXPECT_TRUE(reached("new-player chest"));
    const std::string name = stored_settings::account();
    EXPECT_EQ(name.rfind("auto", 0), 0u) << name;
    const auto account = servers.store().findByName(name);
    ASSERT_TRUE(account) << name;
    EXPECT_EQ(account->gold, 5000);
}

}  // namespace
