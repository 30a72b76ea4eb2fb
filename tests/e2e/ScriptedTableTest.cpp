// The scripted player at the table: he logs in, starts a game from the lobby and plays whole
// hands with touches alone, then goes back to the lobby. The gold the store keeps for him
// afterwards is what the lobby showed before the table and the settlements showed since.
#include <gtest/gtest.h>

#include <numeric>

#include "GameRun.h"
#include "host/autoplay/ScriptedPlayer.h"
#include "tests/support/TestAccounts.h"

using autoplay::PlayerPlan;
using autoplay::ScriptedPlayer;

namespace {

constexpr int32_t kStartingGold = 30000;

class ScriptedTableTest : public e2etest::GameRun {
protected:
    void configure(zipai_server::ServerHostOptions& options) override
    {
        // A room whose level a few hands neither raise nor lower.
        zipai_server::NewAccount account = supporttest::testAccount("handsome", "hands-pw");
        account.gold = kStartingGold;
        m_account = account;
        options.config.talk.handsPerMatchOffer = 0;
    }
    void SetUp() override
    {
        GameRun::SetUp();
        supporttest::createAccount(servers.store(), m_account);
    }

    zipai_server::NewAccount m_account;
};

TEST_F(ScriptedTableTest, TwoHandsByTouchAndTheStoredGoldIsWhatTheSettlementsShowed)
{
    PlayerPlan plan;
    plan.entry = PlayerPlan::Entry::AccountLogin;
    plan.account = "handsome";
    plan.password = "hands-pw";
    plan.hands = 2;
    plan.seed = 7;
    ASSERT_EQ(play([plan](autoplay::InputSink& input) { return std::make_unique<ScriptedPlayer>(input, plan); },
                   clientOptions(4)),
              0)
        << output();
    const auto& player = *static_cast<const ScriptedPlayer*>(driver());
    const autoplay::ScriptedPlayerAtTable& table = player.table();

    EXPECT_GE(table.handsEnded(), 2);
    EXPECT_GT(table.cardsPlayed(), 0) << player.report();
    ASSERT_EQ(player.lobbyGoldSeen().size(), 2u);
    EXPECT_EQ(player.lobbyGoldSeen().front(), kStartingGold);
    const auto account = servers.store().findByName("handsome");
    ASSERT_TRUE(account);
    EXPECT_EQ(player.lobbyGoldSeen().back(), account->gold) << "the lobby shows the stored gold";
    // This seed's road has a hand with a winner and a drawn one: a drawn hand shows no
    // settlement and costs each player the table charge, half the room's cell score.
    ASSERT_FALSE(table.scoresShown().empty());
    ASSERT_EQ(static_cast<int>(table.scoresShown().size()), table.handsEnded() - table.drawnHands());
    const zipai_server::Economy economy;
    const int32_t charge = economy.cellScores[zipai_server::levelOfGold(economy, kStartingGold)] / 2;
    const long long shown = std::accumulate(table.scoresShown().begin(), table.scoresShown().end(), 0LL);
    EXPECT_EQ(account->gold, kStartingGold + shown - charge * table.drawnHands());
    EXPECT_EQ(account->heldGold, 0);
}

}  // namespace
