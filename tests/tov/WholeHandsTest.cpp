// Whole hands at a table of the project's own game server: fifty of them checked against the
// server after every message, and one through a connection the server drops.

#include "tests/tov/WholeHands.h"

namespace tovtest {
namespace {

TEST_F(WholeHands, FiftyHandsAgreeWithTheServerAfterEveryMessage)
{
    start(20240611);
    logInAndSit();
    ASSERT_TRUE(play(50));
    EXPECT_EQ(m_hands, 50);
    // The choices reached every path: plays, pengs, chis with follow-up groups, wins, draws.
    EXPECT_GT(m_checked, 50 * 20);
    EXPECT_GT(m_plays, 0);
    EXPECT_GT(m_pengs, 0);
    EXPECT_GT(m_chiChains, 0);
    EXPECT_GT(m_wonByPlayer, 0);
    EXPECT_GT(m_won, m_wonByPlayer);
    EXPECT_GT(m_drawn, 0);
    RecordProperty("checked_messages", m_checked);
}

TEST_F(WholeHands, AHandGoesOnAfterTheServerDropsTheConnection)
{
    start(77);
    logInAndSit();
    int turns = 0;
    ASSERT_TRUE(play(1, [&](int message) { return message == LM_MY_TURN && ++turns == 3; }));
    const SceneData before = record();
    bool dropped = false;
    host.onGameThread([&](zipai_server::GameServer& server) { dropped = server.dropConnection(m_userId); });
    ASSERT_TRUE(dropped);

    // The dispatcher connects again, the room frame logs in, and the server sends the scene.
    ASSERT_TRUE(stepUntil([&] { return m_playScenes == 1; }, 5000));
    EXPECT_GE(m_log.count("network reconnect success"), 1u);
    const SceneData& after = record();
    EXPECT_EQ(after.nCellScore, before.nCellScore);
    EXPECT_EQ(after.wBankerView, before.wBankerView);
    EXPECT_EQ(after.wCurrentView, before.wCurrentView);
    EXPECT_EQ(after.nLeftCardCount, before.nLeftCardCount);
    EXPECT_EQ(countsOf(after.cbHandCardData, after.nCardCount[1]),
              countsOf(before.cbHandCardData, before.nCardCount[1]));
    for (uint16_t seat = 0; seat < 3; ++seat) {
        SCOPED_TRACE(seat);
        EXPECT_EQ(after.nCardCount[seat], before.nCardCount[seat]);
        ASSERT_EQ(after.nWeaveCount[seat], before.nWeaveCount[seat]);
        for (int w = 0; w < after.nWeaveCount[seat]; ++w)
            EXPECT_TRUE(sameWeave(after.WeaveItemArray[seat][w], before.WeaveItemArray[seat][w]));
        EXPECT_EQ(after.nHuXi[seat], before.nHuXi[seat]);
        ASSERT_EQ(after.nDiscardCount[seat], before.nDiscardCount[seat]);
        EXPECT_TRUE(std::equal(after.cbDiscardCard[seat], after.cbDiscardCard[seat] + after.nDiscardCount[seat],
                               before.cbDiscardCard[seat]));
    }

    // The server asks for the card again, and the hand is played to its end.
    ASSERT_TRUE(play(1));
    EXPECT_EQ(m_hands, 1);
}

}  // namespace
}  // namespace tovtest
