// The end of a hand at a table of the local game server through the real table views: prepared
// deals that the server settles as a win on the banker's dealt hand, on another player's card,
// on a card the winner drew himself and on the last card of the stock; the settlement shown against what the server computed
// and stored; once more starting the next hand, and the countdown going back to the lobby.

#include "tests/tov/ServerTableFixture.h"

namespace tovtest {
namespace {

using SettlementServer = ServerTableTest;

TEST_F(SettlementServer, AWinOnTheDealtHandAndOnceMoreStartsTheNextHand)
{
    startServers(11);
    sitAndDeal(kDealtHand);
    ASSERT_TRUE(playToTheSettlement(60));
    presentTheSettlement();
    expectTheSettlementShowsWhatTheServerSettled(kDealtHand);

    // Once more: a new table, which the server deals the next hand to.
    SceneControl* settled = &table();
    engine::Node* menu = view().getChildByTag(GameEndView::kOnceMoreTag);
    tapAt(menu->convertToWorldSpace(engine::Vec2()));
    ASSERT_NE(SceneControl::listeningTable(), settled);
    m_pTable = SceneControl::listeningTable();
    ASSERT_TRUE(
        stepSlowlyUntil([&] { return record().nCardCount[VIEW_SEAT_ME] >= 20 && tableView().isDealFinished(); }, 300));
    EXPECT_EQ(engine::Director::instance().getRunningScene(), m_pTable);
    EXPECT_EQ(tableView().tableState(), SceneView::kStatePlaying);
}

TEST_F(SettlementServer, AWinOnAnotherPlayersCardAndTheCountdownGoesBackToTheLobby)
{
    startServers(12);
    sitAndDeal(kOnAnothersCard);
    ASSERT_TRUE(playToTheSettlement(60));
    presentTheSettlement();
    expectTheSettlementShowsWhatTheServerSettled(kOnAnothersCard);
    EXPECT_FALSE(runningScreen<HallLayer>());
    ASSERT_TRUE(stepSlowlyUntil([] { return runningScreen<HallLayer>() != nullptr; }, 600));
    EXPECT_FALSE(EntityMgr::instance()->getMsgDispatch()->isGameServerConnected());
}

TEST_F(SettlementServer, AWinOnACardTheWinnerDrewHimself)
{
    startServers(13);
    sitAndDeal(kSelfDrawn);
    ASSERT_TRUE(playToTheSettlement(60));
    presentTheSettlement();
    expectTheSettlementShowsWhatTheServerSettled(kSelfDrawn);
}

TEST_F(SettlementServer, AWinOnTheLastCardOfTheStock)
{
    startServers(14);
    sitAndDeal(kLastCard);
    ASSERT_TRUE(playToTheSettlement(120));
    presentTheSettlement();
    expectTheSettlementShowsWhatTheServerSettled(kLastCard);
    EXPECT_EQ(record().nLeftCardCount, 0);
}

}  // namespace
}  // namespace tovtest
