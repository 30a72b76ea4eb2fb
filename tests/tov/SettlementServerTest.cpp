// The end of a hand at a table of the local game server through the real table views: prepared
// deals that the server settles as a win on the banker's dealt hand, on another player's card,
// on a card the winner drew himself and on the last card of the stock; the settlement shown against what the server computed
// and stored; once more starting the next hand, and the countdown going back to the lobby; a
// win that lifts the player into the next room, told by the server and shown over the settlement.

#include "core/GlobalUnits.h"
#include "msgDispatch/MsgDispatch.h"
#include "tests/tov/ServerTableFixture.h"
#include "tov/LevelChange.h"

namespace tovtest {
namespace {

using SettlementServer = ServerTableTest;

// The seed that seats the player in the banker's chair.
constexpr uint64_t kPlayerDealsSeed = 2;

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

// The player deals himself the winning hand with his gold just below the top room's entry: the
// server tells him of the promotion with the hand's end, the settlement shows the promotion a
// second after it came in, his OK takes it away, and once more starts the next hand.
TEST_F(SettlementServer, AWinThatLiftsThePlayerARoomShowsThePromotionOverTheSettlement)
{
    const zipai_server::Economy economy;
    const int32_t topRoom = economy.levelThresholds.back();
    m_startingGold = topRoom - 1000;
    startServers(kPlayerDealsSeed);
    sitAndDeal(kDealtHand);
    ASSERT_EQ(m_banker, m_playerChair) << "the seed seats the player as the banker";
    ASSERT_TRUE(playToTheSettlement(60));
    EXPECT_EQ(g_GlobalUnits.m_nLevelNoticeKind, protocol::CELL_KIND_LEVEL_UP);
    const int32_t stored = m_host.store().findByName("settled")->gold;
    EXPECT_GT(stored, topRoom);
    EXPECT_EQ(g_GlobalUnits.getGolbalUserData()->lGold, stored);
    MsgDispatch* dispatch = EntityMgr::instance()->getMsgDispatch();
    EXPECT_EQ(dispatch->getLevelbyScore(stored), protocol::LEVEL_COUNT);

    LevelChange* screen = tableView().getLevelChangeView();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->isVisible());
    stepSeconds(1 + 1.0 / 30);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(screen->target(), LevelChange::TARGET_PROMOTION);

    // Its OK button; the settlement under it is the player's again.
    const engine::Size frame = screen->frame()->getContentSize();
    tapAt(screen->frame()->convertToWorldSpace(engine::Vec2(0.5f * frame.width, 0.23f * frame.height)));
    EXPECT_FALSE(screen->isVisible());
    SceneControl* settled = &table();
    tapAt(view().getChildByTag(GameEndView::kOnceMoreTag)->convertToWorldSpace(engine::Vec2()));
    ASSERT_NE(SceneControl::listeningTable(), settled);
    m_pTable = SceneControl::listeningTable();
    ASSERT_TRUE(stepSlowlyUntil([&] { return tableView().isDealFinished(); }, 300));
    EXPECT_EQ(engine::Director::instance().getRunningScene(), m_pTable);
}

// The player deals himself the hand another player wins on, with his gold just above a room's
// entry: the loss takes him below it, the server tells him so with the hand's end, and the
// settlement's countdown takes him to a lobby that shows the demotion screen or, below the
// first room, the bankruptcy screen.
struct LevelDrop {
    const char* name;
    size_t room;  // the entry the player starts just above
    int noticeKind;
    int screenTag;
    int target;
};
class SettlementLevelDrop : public ServerTableTest, public testing::WithParamInterface<LevelDrop> {};

TEST_P(SettlementLevelDrop, ALossBelowARoomsEntryEndsOnTheLobbysLevelScreen)
{
    const LevelDrop& drop = GetParam();
    const zipai_server::Economy economy;
    const int32_t entry = economy.levelThresholds[drop.room];
    m_startingGold = entry + 100;
    startServers(kPlayerDealsSeed);
    sitAndDeal(kOnAnothersCard);
    ASSERT_EQ(m_banker, m_playerChair) << "the seed seats the player as the banker";
    ASSERT_TRUE(playToTheSettlement(60));
    EXPECT_EQ(g_GlobalUnits.m_nLevelNoticeKind, drop.noticeKind);
    EXPECT_LT(m_host.store().findByName("settled")->gold, entry);

    presentTheSettlement();
    ASSERT_TRUE(stepSlowlyUntil([] { return runningScreen<HallLayer>() != nullptr; }, 600));
    HallLayer* hall = runningScreen<HallLayer>();
    auto* screen = dynamic_cast<LevelChange*>(hall->getChildByTag(drop.screenTag));
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(screen->target(), drop.target);
    EXPECT_EQ(hall->getOpenPopup(), drop.screenTag);
}

INSTANTIATE_TEST_SUITE_P(Rooms, SettlementLevelDrop,
                         testing::Values(LevelDrop{"Demotion", 1, protocol::CELL_KIND_LEVEL_DOWN,
                                                   LobbyPopupHost::kLevelDemotion, LevelChange::TARGET_DEMOTION},
                                         LevelDrop{"Bankruptcy", 0, 0, LobbyPopupHost::kBankruptcy,
                                                   LevelChange::TARGET_BANKRUPTCY}),
                         [](const testing::TestParamInfo<LevelDrop>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovtest
