// The chi chain against the local game server: a prepared deal brings the player a small one
// while he holds two small ones, twos and threes and two big ones, so that a chi puts down
// three groups; he chooses all three by touching the option boxes, and the server's chi is the
// one he chose, down to the last group, on its table and in the chi message back.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "rules/Card.h"
#include "tests/tov/LiveTableFixture.h"
#include "tov/CardChiBox.h"
#include "tov/TableMessages.h"

namespace tovtest {
namespace {

using namespace protocol;
using Group = std::array<uint8_t, 3>;

uint16_t nextChair(uint16_t chair) { return static_cast<uint16_t>((chair + 1) % 3); }

// Every card kind once: what each bot is dealt, so that neither can take a card but by a chi.
std::vector<uint8_t> oneOfEach()
{
    std::vector<uint8_t> cards;
    for (uint8_t index = 0; index < CARD_INDEX_COUNT; ++index) cards.push_back(indexToCard(index));
    return cards;
}
void replace(std::vector<uint8_t>& cards, uint8_t from, uint8_t to)
{
    *std::find(cards.begin(), cards.end(), from) = to;
}

// The small one reaches the player from the chair before him, whoever deals: played by that
// chair when it is the banker, else turned from the stock for it (its own small one goes to
// the stock, and a big seven takes its place in its hand).
LiveTable::Deck chiDeal(uint16_t player, uint16_t banker)
{
    const uint16_t after = nextChair(player);
    const uint16_t before = nextChair(after);
    std::vector<uint8_t> hand = {small(1),  small(1), small(2), small(2), small(3), small(3), big(1),
                                 big(1),    small(4), small(5), small(6), small(7), small(8), small(9),
                                 small(10), big(2),   big(3),   big(4),   big(5),   big(6)};
    std::vector<uint8_t> afterHand = oneOfEach(), beforeHand = oneOfEach(), stock;
    if (banker == after) {
        // The banker plays his small one first; the player may only peng it.
        replace(beforeHand, small(1), big(7));
        stock = {small(1)};
    } else if (banker == player) {
        // The player plays his small ten; the first card turned passes, the second is his.
        replace(afterHand, small(1), big(7));
        stock = {big(8), small(1)};
    }
    DeckBuilder deck;
    deck.hand(player, hand).hand(after, afterHand).hand(before, beforeHand).firstCard(big(10)).stock(stock);
    return deck.build();
}

// The server's seed decides the chairs: each of these puts the deal in other hands.
struct Dealer {
    const char* name;
    uint64_t seed;
    uint16_t chairsAfterThePlayer;
};
void PrintTo(const Dealer& dealer, std::ostream* out) { *out << dealer.name; }

class OperationBoxServer : public LiveTable, public testing::WithParamInterface<Dealer> {};

INSTANTIATE_TEST_SUITE_P(EveryDealer, OperationBoxServer,
                         testing::Values(Dealer{"TheChairBefore", 1, 2}, Dealer{"TheChairAfter", 10, 1},
                                         Dealer{"ThePlayer", 2, 0}),
                         [](const testing::TestParamInfo<Dealer>& info) { return std::string(info.param.name); });

TEST_P(OperationBoxServer, AChiWithTwoFollowUpGroupsChosenByTouchIsTheChiTheServerMakes)
{
    startServers(GetParam().seed, chiDeal);
    logInAndSit();
    const SceneData& d = record();
    auto targetShown = [&] {
        return settled() && box().isOpen() && d.cbOperateCard == small(1) && (d.cbOperateCode & OPERATE_CHI);
    };
    // Up to the offer: his play when he deals, and a refused peng when the dealer plays the card.
    ASSERT_TRUE(playUntil(60,
                          [&] {
                              if (targetShown()) return true;
                              if (!settled()) return false;
                              if (cards().getIsMyTurn() && d.cbWaitOutCard) dragToPlay(small(10));
                              if (box().isOpen() && box().cancelButton()->isVisible()) tapOn(box().cancelButton());
                              return false;
                          }))
        << "player " << playerChair() << ", banker " << bankerChair();
    stepSeconds(0.3);

    tapOn(box().chiButton());
    const int run = optionOfKind(1, CHI_LEFT);
    ASSERT_GE(run, 0);
    pick(1, run);
    stepSeconds(0.6);
    const int secondRun = optionOfKind(2, CHI_LEFT);
    ASSERT_GE(secondRun, 0);
    pick(2, secondRun);
    stepSeconds(0.6);
    ASSERT_EQ(optionOfKind(3, CHI_TWO_BIG), 0);
    pick(3, 0);
    EXPECT_EQ(std::vector<uint8_t>(std::begin(d.cbOperateRequest), std::end(d.cbOperateRequest)),
              (std::vector<uint8_t>{CHI_LEFT, OPERATE_CHI, CHI_LEFT, CHI_TWO_BIG}));

    // The chi comes back as chosen: three groups, the player's own weaves on the server.
    ASSERT_TRUE(playUntil(10, [&] { return settled() && d.nWeaveCount[VIEW_SEAT_ME] == 3; }));
    const std::vector<Group> chosen = {
        {small(1), small(2), small(3)}, {small(1), small(2), small(3)}, {small(1), big(1), big(1)}};
    const uint8_t* message = d.ChiCardMessage;
    EXPECT_EQ(message[3], 3);
    for (int g = 0; g < 3; ++g)
        EXPECT_EQ((Group{message[4 + 3 * g], message[5 + 3 * g], message[6 + 3 * g]}), chosen[g]) << "group " << g;
    const zipai_server::TableState server = serverTable();
    ASSERT_EQ(server.weaves[playerChair()].size(), 3u);
    for (int g = 0; g < 3; ++g) {
        const tagWeaveItem& weave = server.weaves[playerChair()][g];
        EXPECT_EQ(weave.weaveKind, WEAVE_CHI);
        Group cardsOfWeave{weave.cardList[0], weave.cardList[1], weave.cardList[2]};
        Group expected = chosen[g];
        std::sort(cardsOfWeave.begin(), cardsOfWeave.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(cardsOfWeave, expected) << "weave " << g;
    }
    // Every copy went down: none is left in the hand the table shows.
    for (uint8_t card : {small(1), small(2), small(3), big(1)}) EXPECT_EQ(cards().columns().findCard(card), NO_SLOT);
    EXPECT_EQ(server.hands[playerChair()][cardToIndex(small(1))], 0);
    // His turn follows the chi.
    EXPECT_TRUE(playUntil(5, [&] { return settled() && cards().getIsMyTurn(); }));
}

}  // namespace
}  // namespace tovtest
