// Auto-play against the local game server. The player deals and lets his time run out: on his
// first card, then on a peng he is offered. Auto-play takes over under its lock, and a prepared
// stock brings him the third card of a pair every round, a wei after which he must play: the
// table plays his single cards one after another, and the server takes each of them, until the
// player slides the lock aside and his next turn waits for him.

#include <gtest/gtest.h>

#include <vector>

#include "rules/Card.h"
#include "tests/tov/LiveTableFixture.h"
#include "tov/TableMessages.h"
#include "tov/TimerView.h"
#include "tov/TrusteeLayer.h"

namespace tovtest {
namespace {

using namespace protocol;

// The seed that seats the player in the banker's chair.
constexpr uint64_t kPlayerDealsSeed = 2;

// The player: pairs of small one to five, single small six to ten and big one to five, and the
// first card, a big six. Each bot holds one of every small one to five it is given and of every
// other card, so that none of them can take a card. The stock turns up a small one for the chair
// after the player (his peng), then, every third card, the third of another of his pairs for him.
LiveTable::Deck autoPlayDeal(uint16_t player, uint16_t)
{
    const uint16_t after = static_cast<uint16_t>((player + 1) % 3);
    const uint16_t before = static_cast<uint16_t>((player + 2) % 3);
    const std::vector<uint8_t> singles = {small(6), small(7), small(8), small(9), small(10),
                                          big(1),   big(2),   big(3),   big(4),   big(5)};
    std::vector<uint8_t> hand = {small(1), small(1), small(2), small(2), small(3),
                                 small(3), small(4), small(4), small(5), small(5)};
    hand.insert(hand.end(), singles.begin(), singles.end());
    std::vector<uint8_t> afterHand = {small(1), small(2), small(3), big(6), big(7),
                                      big(8),   big(9),   big(10),  big(6), big(7)};
    std::vector<uint8_t> beforeHand = {small(4), small(5), big(6), big(7), big(8),
                                       big(9),   big(10),  big(8), big(9), big(10)};
    afterHand.insert(afterHand.end(), singles.begin(), singles.end());
    beforeHand.insert(beforeHand.end(), singles.begin(), singles.end());
    const std::vector<uint8_t> stock = {small(1),  small(6), small(2), small(7), small(8), small(3), small(9),
                                        small(10), small(4), big(1),   big(2),   small(5), big(3),   big(4),
                                        big(5),    big(7),   big(8),   big(9),   big(10)};
    DeckBuilder deck;
    deck.hand(player, hand).hand(after, afterHand).hand(before, beforeHand).firstCard(big(6)).stock(stock);
    return deck.build();
}

class AutoPlayServer : public LiveTable {
protected:
    TimerView& timer() { return *tableView().timerView(); }
    std::vector<uint8_t> serverDiscards() { return serverTable().discards[playerChair()]; }
    void slideTheLock()
    {
        touchAt(&engine::TouchDispatcher::touchBegan, engine::Vec2(427, 240));
        touchAt(&engine::TouchDispatcher::touchMoved, engine::Vec2(360, 240));
        touchAt(&engine::TouchDispatcher::touchMoved, engine::Vec2(200, 240));
        touchAt(&engine::TouchDispatcher::touchEnded, engine::Vec2(200, 240));
    }
};

TEST_F(AutoPlayServer, TwoTimersRunOutThenTheTablePlaysTheServerTakesEachCardUntilTheLockIsSlidAside)
{
    startServers(kPlayerDealsSeed, autoPlayDeal);
    logInAndSit();
    const SceneData& d = record();

    // His first card: the timer counts his seconds down with the clock, and its end plays for him.
    // (The turn opens with the first card; the timer runs once the server has asked for a card.)
    ASSERT_TRUE(playUntil(20, [&] { return settled() && cards().getIsMyTurn() && timer().isVisible(); }));
    ASSERT_EQ(bankerChair(), playerChair()) << "the seed seats the player as the banker";
    EXPECT_EQ(timer().seat(), VIEW_SEAT_ME);
    const uint32_t shown = timer().count();
    stepSeconds(5);
    EXPECT_EQ(timer().count(), shown - 5);
    ASSERT_TRUE(playUntil(30, [&] { return tableView().timeouts() == 1; }));
    ASSERT_TRUE(playUntil(5, [&] { return serverDiscards().size() == 1 || d.nDiscardCount[VIEW_SEAT_ME] == 1; }));
    EXPECT_FALSE(tableView().isAutoPlay());

    // The peng on the small one: shown, unanswered, and passed when its time runs out.
    ASSERT_TRUE(playUntil(10, [&] { return box().isOpen(); }));
    EXPECT_TRUE(box().pengButton()->isEnabled());
    EXPECT_EQ(d.cbOperateCard, small(1));
    ASSERT_TRUE(playUntil(30, [&] { return tableView().timeouts() == 2 || tableView().isAutoPlay(); }));

    // The next message puts the lock up; the table plays on by itself.
    ASSERT_TRUE(playUntil(5, [&] { return tableView().isAutoPlay(); }));
    ASSERT_NE(tableView().trusteeLayer(), nullptr);
    EXPECT_TRUE(tableView().trusteeLayer()->isVisible());
    ASSERT_TRUE(playUntil(60, [&] { return d.nDiscardCount[VIEW_SEAT_ME] == 4; }));
    EXPECT_TRUE(tableView().isAutoPlay());
    EXPECT_GE(d.nWeaveCount[VIEW_SEAT_ME], 3);
    // The server took every card the table played for him, his single cards in order.
    EXPECT_EQ(serverDiscards(), (std::vector<uint8_t>{small(6), small(7), small(8), small(9)}));

    slideTheLock();
    EXPECT_FALSE(tableView().isAutoPlay());
    EXPECT_FALSE(tableView().trusteeLayer()->isVisible());
    // His next wei brings a turn that waits for him (after an offer of a chi that waits too).
    ASSERT_TRUE(playUntil(45, [&] { return settled() && cards().getIsMyTurn(); }));
    EXPECT_EQ(d.nWeaveCount[VIEW_SEAT_ME], 4);
    EXPECT_TRUE(timer().isVisible());
    stepSeconds(3);
    EXPECT_TRUE(cards().getIsMyTurn());
    EXPECT_EQ(serverDiscards().size(), 4u);
    ASSERT_TRUE(dragToPlay(big(1)));
    ASSERT_TRUE(playUntil(10, [&] { return serverDiscards().size() == 5; }));
    EXPECT_EQ(serverDiscards().back(), big(1));
    EXPECT_EQ(tableView().leavePrompt(), nullptr);
    EXPECT_EQ(tableView().getChildByTag(SceneView::kConnectionPromptTag), nullptr);
}

}  // namespace
}  // namespace tovtest
