// The hand state machine with scripted players and with bots, on prepared and seeded deals.
#include <gtest/gtest.h>

#include <numeric>
#include <set>

#include "TableFixture.h"
#include "protocol/GameProtocol.h"

using namespace protocol;
using namespace zipai_server;

namespace {

// Each test plans a deal, drives the table through its public calls and reads the outcome from the
// messages the fake host kept. Queued timers run only inside host.run, so the scripted tests see
// just what happens within their own calls.
class TableTest : public ::testing::Test {
protected:
    TableTest()
    {
        // Most tests never run the timers yet expect the deal to be finished, so a pause that
        // needed a timer would stall them.
        timing.botDelay = std::chrono::milliseconds(0);
        timing.dealPause = std::chrono::seconds(0);
        timing.outCardTimeout = timing.operateTimeout = timing.continueTimeout = std::chrono::milliseconds(1000);
        table = std::make_unique<Table>(host, timing, 7);
        for (uint16_t chair = 0; chair < 3; ++chair) table->setGold(chair, 100000);
    }

    // The banker and the deck must be set before startHand, which begins the hand with them. 10 is
    // the cell score, which the settlement multiplies by the tun. A failed ASSERT leaves only this
    // helper; the calling test goes on.
    void deal(const DeckBuilder& deck, uint16_t banker = 0)
    {
        table->setNextBanker(banker);
        table->setPreparedDeck(deck.build());
        table->startHand(10);
        ASSERT_TRUE(table->cardsAccountedFor());
        for (uint16_t chair = 0; chair < 3; ++chair) table->onPrefetchDone(chair);
    }

    // Answers "pass" for every chair that holds an unanswered offer, except `keep`.
    void passOffers(uint16_t keep = kNoChair)
    {
        // A default request has no operate bit set, which counts as a pass. Results are ignored
        // because chairs without an open offer are asked too.
        for (uint16_t chair = 0; chair < 3; ++chair)
            if (chair != keep) table->onOperate(chair, CMD_C_OperateCard{});
    }

    // Reads messages back through the protocol's own decoder, so each use also checks the payload
    // layout. A record is kept even when decoding fails, so the count still equals the number of
    // messages.
    template <class Record>
    std::vector<Record> decoded(uint16_t chair, uint16_t sub)
    {
        std::vector<Record> records;
        for (const auto& m : host.to(chair, sub)) {
            Record r;
            EXPECT_TRUE(Record::decode(m.payload.data(), m.payload.size(), r));
            records.push_back(r);
        }
        return records;
    }

    // The newest offer sent to the chair, even if it has been answered since; its cbActionCard
    // tells which card it is about.
    std::optional<CMD_S_OperateNotify> lastOffer(uint16_t chair)
    {
        auto offers = decoded<CMD_S_OperateNotify>(chair, SUB_S_OPERATE_NOTIFY);
        if (offers.empty()) return std::nullopt;
        return offers.back();
    }

    // hand() holds a count for each kind of card, not a list, so the size is the sum. Index 0 is
    // the small one (0x01), index 10 the big one (0x11).
    int handSize(uint16_t chair) const
    {
        const auto& h = table->hand(chair);
        return std::accumulate(h.begin(), h.end(), 0);
    }

    // The table sends to this host, so the host is declared first and outlives it.
    FakeTableHost host;
    TableTiming timing;
    std::unique_ptr<Table> table;
};

// What the losers pay goes to the winner, so only the table charge leaves the three scores. A
// drawn hand at cell score 10 gives -5 a chair, -15 in all, against an lExpense of 15.
void expectScoresAddUp(const HandSummary& summary)
{
    int32_t sum = std::accumulate(summary.end.lGameScore.begin(), summary.end.lGameScore.end(), 0);
    EXPECT_EQ(sum, -summary.end.lExpense);
}

}  // namespace

TEST_F(TableTest, DealtFoursAreTiReplacedBySuppleCards)
{
    // Chair 2 is dealt four big sevens; the banker's first card is his fourth small three.
    deal(DeckBuilder()
             .hand(0, {0x03, 0x03, 0x03})
             .hand(2, {0x17, 0x17, 0x17, 0x17})
             .firstCard(0x03)
             .stock({0x09, 0x19}));
    auto starts = decoded<CMD_S_GameStart>(2, SUB_S_GAME_START);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].cbFirstCard, 0x03);
    // Chair 1 takes no part, so his messages show that a ti is announced to the others. Chair 2's
    // dealt four comes first, as the banker's is complete only with the first card.
    auto tis = decoded<CMD_S_UserTiCard>(1, SUB_S_USER_TI_CARD);
    ASSERT_EQ(tis.size(), 2u);
    EXPECT_EQ(tis[0].wActionUser, 2);
    EXPECT_EQ(tis[0].cbActionCard, 0x17);
    EXPECT_EQ(tis[0].cbActionValue, 4);
    EXPECT_EQ(tis[1].wActionUser, 0);  // after the first card
    EXPECT_EQ(tis[1].cbActionCard, 0x03);
    auto supples = decoded<CMD_S_SuppleCard>(1, SUB_S_SUPPLE_CARD);
    ASSERT_EQ(supples.size(), 2u);
    EXPECT_EQ(supples[0].wSuppleUser, 2);
    EXPECT_EQ(supples[0].cbSuppleCard, 0x09);
    EXPECT_EQ(supples[1].wSuppleUser, 0);
    EXPECT_EQ(supples[1].cbSuppleCard, 0x19);
    // Four cards go down and one supple card comes in, for the banker from 21 and for chair 2 from
    // 20. The stock starts at 80 - 61 = 19 and loses the two supple cards.
    EXPECT_EQ(handSize(0), 21 - 4 + 1);
    EXPECT_EQ(handSize(2), 20 - 4 + 1);
    EXPECT_EQ(table->stockLeft(), 17u);
    auto notify = decoded<CMD_S_OutCardNotify>(1, SUB_S_OUT_CARD_NOTIFY);
    ASSERT_EQ(notify.size(), 1u);
    EXPECT_EQ(notify[0].bOutCard, 1);
    EXPECT_EQ(notify[0].wCurrentUser, 0);
}

TEST_F(TableTest, RequestsOutOfTurnOrImpossibleAreIgnored)
{
    deal(DeckBuilder().hand(0, {0x04, 0x06, 0x06, 0x06}).hand(1, {0x04}));
    // Chair 1 does hold a small four, so it is the turn that refuses him, not a missing card.
    EXPECT_FALSE(table->onOutCard(1, 0x04));  // not his turn
    EXPECT_FALSE(table->onOutCard(0, 0x1A + 1));  // not a card
    EXPECT_FALSE(table->onOutCard(0, 0x06));  // three alike are locked
    EXPECT_FALSE(table->onContinue(0));
    EXPECT_FALSE(table->onOperate(2, CMD_C_OperateCard{0, OPERATE_PENG, 0, 0}));
    // The legal play still works after five refusals, so none of them used up the turn.
    EXPECT_TRUE(table->onOutCard(0, 0x04));
    EXPECT_FALSE(table->onOutCard(0, 0x04));  // once only
    EXPECT_TRUE(table->cardsAccountedFor());
}

TEST_F(TableTest, PlayedCardOnAKanInHandIsAPao)
{
    deal(DeckBuilder().hand(0, {0x05}).hand(1, {0x05, 0x05, 0x05}));
    // No onOperate call follows: the pao is made for chair 1 without asking him, and he is the
    // next to play.
    ASSERT_TRUE(table->onOutCard(0, 0x05));
    auto paos = decoded<CMD_S_UserPaoCard>(2, SUB_S_USER_PAO_CARD);
    ASSERT_EQ(paos.size(), 1u);
    EXPECT_EQ(paos[0].wActionUser, 1);
    EXPECT_EQ(paos[0].cbActionValue, 3);
    ASSERT_EQ(table->weaves(1).size(), 1u);
    EXPECT_EQ(table->weaves(1)[0].weaveKind, WEAVE_PAO);
    auto notify = decoded<CMD_S_OutCardNotify>(0, SUB_S_OUT_CARD_NOTIFY);
    EXPECT_EQ(notify.back().wCurrentUser, 1);
    EXPECT_EQ(notify.back().bOutCard, 1);
    EXPECT_TRUE(table->cardsAccountedFor());
}

TEST_F(TableTest, PengBeatsChiAndThePengerPlaysNext)
{
    deal(DeckBuilder().hand(0, {0x0A}).hand(1, {0x08, 0x09}).hand(2, {0x0A, 0x0A}).firstCard(0x0A));
    ASSERT_TRUE(table->onOutCard(0, 0x0A));
    auto peng = lastOffer(2);
    ASSERT_TRUE(peng);
    EXPECT_TRUE(peng->cbOperateCode & OPERATE_PENG);
    EXPECT_EQ(peng->cbActionCard, 0x0A);
    auto chi = lastOffer(1);
    ASSERT_TRUE(chi);
    EXPECT_TRUE(chi->cbOperateCode & OPERATE_CHI);
    // The chi is accepted but held back, since chair 2 has a stronger claim and has yet to answer.
    // Once he pengs, the chi is dropped without a message.
    ASSERT_TRUE(table->onOperate(1, CMD_C_OperateCard{CHI_RIGHT, OPERATE_CHI, 0, 0}));
    EXPECT_TRUE(host.to(0, SUB_S_USER_CHI_CARD).empty());  // still waiting for chair 2
    ASSERT_TRUE(table->onOperate(2, CMD_C_OperateCard{0, OPERATE_PENG, 0, 0}));
    auto pengs = decoded<CMD_S_UserPengCard>(0, SUB_S_USER_PENG_CARD);
    ASSERT_EQ(pengs.size(), 1u);
    EXPECT_EQ(pengs[0].wActionUser, 2);
    EXPECT_TRUE(host.to(0, SUB_S_USER_CHI_CARD).empty());
    EXPECT_EQ(decoded<CMD_S_OutCardNotify>(1, SUB_S_OUT_CARD_NOTIFY).back().wCurrentUser, 2);
    EXPECT_TRUE(table->cardsAccountedFor());
}

TEST_F(TableTest, ChiPutsDownEveryCopyWithFollowUpGroups)
{
    // Chair 1's twenty cards are all given, so no filler can change his groups. The small ones are
    // all placed too: two with the banker, one here, one in the stock.
    deal(DeckBuilder()
             .hand(0, {0x01})
             .hand(1, {0x01, 0x02, 0x02, 0x03, 0x03, 0x15, 0x15, 0x16, 0x17, 0x18,
                       0x19, 0x1A, 0x05, 0x06, 0x08, 0x09, 0x0A, 0x14, 0x13, 0x12})
             .firstCard(0x01)
             .stock({0x01}));
    ASSERT_TRUE(table->onOutCard(0, 0x01));
    auto offer = lastOffer(1);
    ASSERT_TRUE(offer);
    ASSERT_TRUE(offer->cbOperateCode & OPERATE_CHI);
    passOffers(1);
    EXPECT_FALSE(table->onOperate(1, CMD_C_OperateCard{CHI_2_7_10, OPERATE_CHI, 0, 0}));  // not offered
    int before = handSize(1);
    // The first CHI_LEFT joins the played card with a 2 and a 3 from the hand; the third field
    // picks the same run for the copy still held. That takes 2 + 3 = 5 cards from the hand, and
    // cbResultCount counts both groups.
    ASSERT_TRUE(table->onOperate(1, CMD_C_OperateCard{CHI_LEFT, OPERATE_CHI, CHI_LEFT, 0}));
    auto chis = decoded<CMD_S_UserChiCard>(0, SUB_S_USER_CHI_CARD);
    ASSERT_EQ(chis.size(), 1u);
    EXPECT_EQ(chis[0].wActionUser, 1);
    EXPECT_EQ(chis[0].cbResultCount, 2);
    EXPECT_EQ(chis[0].cbCardData[0], (std::array<uint8_t, 3>{0x01, 0x02, 0x03}));
    EXPECT_EQ(chis[0].cbCardData[1], (std::array<uint8_t, 3>{0x01, 0x02, 0x03}));
    EXPECT_EQ(handSize(1), before - 5);
    EXPECT_EQ(table->hand(1)[0], 0);
    EXPECT_EQ(table->weaves(1).size(), 2u);
    EXPECT_TRUE(table->cardsAccountedFor());
}

TEST_F(TableTest, ChiFollowUpGroupsAreThePlayersChoice)
{
    // The small one offered to a hand with one small one, two small twos and threes and two big
    // ones: after the run, the copy left may go down as another run or with the two big ones.
    struct Case {
        const char* name;
        uint8_t followUpKind;
        std::array<uint8_t, 3> followUp;
        uint8_t bigOnesLeft;
    };
    const Case cases[] = {{"another run", CHI_LEFT, {0x01, 0x02, 0x03}, 2},
                          {"with the big ones", CHI_TWO_BIG, {0x01, 0x11, 0x11}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh host also drops the timers the previous table queued, so their tasks cannot run
        // after that table is gone. The new table needs its gold set again.
        host = FakeTableHost();
        table = std::make_unique<Table>(host, timing, 7);
        for (uint16_t chair = 0; chair < 3; ++chair) table->setGold(chair, 100000);
        deal(DeckBuilder()
                 .hand(0, {0x01})
                 .hand(1, {0x01, 0x02, 0x02, 0x03, 0x03, 0x11, 0x11, 0x16, 0x17, 0x18,
                           0x19, 0x1A, 0x05, 0x06, 0x08, 0x09, 0x0A, 0x14, 0x13, 0x12})
                 .firstCard(0x01)
                 .stock({0x01}));
        ASSERT_TRUE(table->onOutCard(0, 0x01));
        ASSERT_TRUE(lastOffer(1));
        passOffers(1);
        ASSERT_TRUE(table->onOperate(1, CMD_C_OperateCard{CHI_LEFT, OPERATE_CHI, c.followUpKind, 0}));
        auto chis = decoded<CMD_S_UserChiCard>(0, SUB_S_USER_CHI_CARD);
        ASSERT_EQ(chis.size(), 1u);
        EXPECT_EQ(chis[0].cbResultCount, 2);
        EXPECT_EQ(chis[0].cbCardData[0], (std::array<uint8_t, 3>{0x01, 0x02, 0x03}));
        EXPECT_EQ(chis[0].cbCardData[1], c.followUp);
        // The held small one goes down in both cases. Only the big ones tell them apart: the run
        // leaves two, CHI_TWO_BIG none.
        EXPECT_EQ(table->hand(1)[0], 0);
        EXPECT_EQ(table->hand(1)[10], c.bigOnesLeft);
        EXPECT_TRUE(table->cardsAccountedFor());
    }
}

TEST_F(TableTest, DrawnPairMakesAWeiOrAChouWeiAfterARefusedPeng)
{
    struct Case {
        const char* name;
        uint8_t bankerPlays;
        uint8_t expectedKind;
    };
    // In both cases chair 1 holds two small sevens and draws a third. Only when the banker played
    // the fourth has he turned down a peng, and that refusal makes the wei a chou wei.
    const Case cases[] = {{"refused peng", 0x07, WEAVE_CHOUWEI}, {"plain", 0x1A, WEAVE_WEI}};
    for (const auto& c : cases) {
        host = FakeTableHost{};
        table = std::make_unique<Table>(host, timing, 7);
        for (uint16_t chair = 0; chair < 3; ++chair) table->setGold(chair, 100000);
        deal(DeckBuilder().hand(0, {0x07, 0x1A}).hand(1, {0x07, 0x07}).stock({0x07}));
        ASSERT_TRUE(table->onOutCard(0, c.bankerPlays)) << c.name;
        passOffers();
        auto sends = decoded<CMD_S_SendCard>(2, SUB_S_SEND_CARD);
        ASSERT_EQ(sends.size(), 1u) << c.name;
        EXPECT_EQ(sends[0].wAttachUser, 1);
        EXPECT_EQ(sends[0].cbShowCard, 0) << "a wei is drawn face down";
        auto weis = decoded<CMD_S_UserWeiCard>(2, SUB_S_USER_WEI_CARD);
        ASSERT_EQ(weis.size(), 1u) << c.name;
        EXPECT_EQ(weis[0].cbActionValue, c.expectedKind) << c.name;
        EXPECT_EQ(table->discards(0).size(), 1u);
        EXPECT_TRUE(table->cardsAccountedFor());
    }
}

TEST_F(TableTest, SelfDrawnWinSettlesWithTheTableCharge)
{
    // Chair 1 has six finished groups plus the big 4 and 5, so the drawn big 6 completes the
    // seventh.
    deal(DeckBuilder()
             .hand(0, {0x0A})
             .hand(1, {0x1A, 0x1A, 0x1A, 0x19, 0x19, 0x19, 0x11, 0x12, 0x13, 0x01,
                       0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x14, 0x15})
             .stock({0x16}));
    table->setGold(2, 30);  // pays what he has and no more
    ASSERT_TRUE(table->onOutCard(0, 0x0A));
    passOffers();
    auto offer = lastOffer(1);
    ASSERT_TRUE(offer);
    ASSERT_TRUE(offer->cbOperateCode & OPERATE_HU);
    EXPECT_EQ(offer->cbActionCard, 0x16);
    passOffers(1);
    ASSERT_TRUE(table->onOperate(1, CMD_C_OperateCard{0, OPERATE_HU, 0, 0}));
    ASSERT_EQ(host.ended.size(), 1u);
    const HandSummary& summary = host.ended[0];
    EXPECT_EQ(summary.winner, 1);
    EXPECT_EQ(summary.end.wWinUser, 1);
    EXPECT_EQ(summary.end.cbHuCard, 0x16);
    EXPECT_TRUE(summary.end.wHuFlags & HU_FLAG_SELF_DRAWN);
    EXPECT_GE(summary.end.wTunCount, 4);  // 21 hu xi: 3 tun, and one for drawing it himself
    EXPECT_EQ(summary.end.cbCardCount[1], 20);
    EXPECT_EQ(summary.end.lExpense, 15);  // 5 a chair at cell score 10
    // At four tun a loser owes 10 * 4 = 40 plus the charge of 5. Chair 2 has only 30, so his loss
    // stops there, charge included, and the winner gets that much less.
    EXPECT_EQ(summary.end.lGameScore[2], -30);
    EXPECT_LT(summary.end.lGameScore[0], -5);
    EXPECT_GT(summary.end.lGameScore[1], 0);
    EXPECT_EQ(summary.couponDelta[1], summary.end.wTunCount);
    expectScoresAddUp(summary);
    EXPECT_FALSE(table->isPlaying());
    EXPECT_EQ(table->banker(), 1);  // the winner deals next
}

TEST_F(TableTest, SettlementCountsTunAndTheHuFlagMultipliers)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> hand;
        uint8_t drawn;
        uint16_t flags;
        uint16_t fan;
        uint16_t tun;
    };
    // Both cases fit one tun at 15 hu xi and another for each 3 above: 21 gives 3 and 39 gives 9,
    // before the one for drawing the card himself. The two multipliers are added, 9 + 6 = 15.
    const Case cases[] = {
        // 21 hu xi and six red cards: three tun, one more for drawing it himself, no multiplier.
        {"plain",
         {0x1A, 0x1A, 0x1A, 0x19, 0x19, 0x19, 0x11, 0x12, 0x13, 0x01,
          0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x14, 0x15},
         0x16,
         HU_FLAG_SELF_DRAWN,
         0,
         4},
        // Six big kans and a big peng: 39 hu xi, 21 big cards and no red one (x9 and x6).
        {"all big, no red",
         {0x11, 0x11, 0x11, 0x13, 0x13, 0x13, 0x14, 0x14, 0x14, 0x15,
          0x15, 0x15, 0x16, 0x16, 0x16, 0x18, 0x18, 0x18, 0x19, 0x19},
         0x19,
         HU_FLAG_SELF_DRAWN | HU_FLAG_BIG | HU_FLAG_NO_RED,
         15,
         10},
    };
    for (const auto& c : cases) {
        host = FakeTableHost{};
        table = std::make_unique<Table>(host, timing, 7);
        for (uint16_t chair = 0; chair < 3; ++chair) table->setGold(chair, 100000);
        // Every small ten is placed, so no other chair can take the one the banker plays.
        deal(DeckBuilder().hand(0, {0x0A}).firstCard(0x0A).hand(1, c.hand).stock({c.drawn, 0x0A, 0x0A}));
        ASSERT_TRUE(table->onOutCard(0, 0x0A)) << c.name;
        passOffers(1);
        auto offer = lastOffer(1);
        // Chair 1 passes only an offer about the banker's ten. If he got none, the draw has
        // already happened and his latest offer is the win itself, which a blind pass would throw
        // away.
        if (offer && offer->cbActionCard == 0x0A) table->onOperate(1, CMD_C_OperateCard{});
        passOffers(1);
        offer = lastOffer(1);
        ASSERT_TRUE(offer && offer->cbActionCard == c.drawn && (offer->cbOperateCode & OPERATE_HU)) << c.name;
        ASSERT_TRUE(table->onOperate(1, CMD_C_OperateCard{0, OPERATE_HU, 0, 0})) << c.name;
        ASSERT_EQ(host.ended.size(), 1u) << c.name;
        const CMD_S_GameEnd& end = host.ended[0].end;
        EXPECT_EQ(end.wHuFlags, c.flags) << c.name;
        EXPECT_EQ(end.wFanCount, c.fan) << c.name;
        EXPECT_EQ(end.wTunCount, c.tun) << c.name;
        // A fan of 0 counts as 1, so the plain hand costs each loser 10 * 4 * 1 = 40 and the other
        // 10 * 10 * 15 = 1500. The winner gets both debts less his own charge of 5: 75 and 2995.
        const int32_t owed = 10 * c.tun * std::max<int32_t>(c.fan, 1);
        EXPECT_EQ(end.lGameScore[0], -owed - 5) << c.name;
        EXPECT_EQ(end.lGameScore[1], 2 * owed - 5) << c.name;
        expectScoresAddUp(host.ended[0]);
    }
}

TEST_F(TableTest, PlayersWhoNeverActAreAutoPlayedToADrawnHand)
{
    // With nothing planned the builder gives the same deck each time, so the drawn result is
    // repeatable. Nobody answers, and host.run carries the hand from timeout to timeout until the
    // stock is empty.
    deal(DeckBuilder());
    host.run(*table);
    ASSERT_EQ(host.ended.size(), 1u);
    const HandSummary& summary = host.ended[0];
    EXPECT_EQ(summary.end.wWinUser, kNoChair);
    EXPECT_EQ(table->stockLeft(), 0u);
    for (int32_t score : summary.end.lGameScore) EXPECT_EQ(score, -5);
    expectScoresAddUp(summary);
    EXPECT_FALSE(host.to(1, SUB_S_OUT_CARD).empty());
    // Each stock card is announced to chair 1 once, as a draw or as a supple card, so the two
    // counts make up the 19 cards.
    EXPECT_EQ(host.to(1, SUB_S_SEND_CARD).size() + host.to(1, SUB_S_SUPPLE_CARD).size(), 19u);
}

TEST_F(TableTest, BotsFinishEveryHandWithEveryKindOfMove)
{
    std::set<uint16_t> subs;
    bool chiWithFollowUp = false, won = false, drawn = false, selfDrawn = false;
    // Several hands on each table, so that nothing carries over wrongly from one to the next.
    for (uint64_t seed = 1; seed <= 50; ++seed) {
        // The host is replaced for each seed, not for each hand, so its list of ended hands grows
        // by one a hand. No deck is prepared, which leaves the deals to the seed.
        host = FakeTableHost{};
        table = std::make_unique<Table>(host, timing, seed);
        for (uint16_t chair = 0; chair < 3; ++chair) {
            table->setAutomatic(chair, true);
            table->setGold(chair, 100000);
        }
        for (size_t hand = 0; hand < 3; ++hand) {
            table->startHand(10);
            host.run(*table);
            ASSERT_EQ(host.ended.size(), hand + 1) << "seed " << seed;
            expectScoresAddUp(host.ended.back());
            ASSERT_TRUE(table->cardsAccountedFor());
            won |= host.ended.back().winner >= 0;
            drawn |= host.ended.back().winner < 0;
            selfDrawn |= (host.ended.back().end.wHuFlags & HU_FLAG_SELF_DRAWN) != 0;
        }
        for (const auto& m : host.messages) {
            if (m.chair != 0) continue;
            subs.insert(m.sub);
            // Byte 3 of a chi payload is the number of groups, so more than 1 means a follow-up
            // went down.
            if (m.sub == SUB_S_USER_CHI_CARD && m.payload[3] > 1) chiWithFollowUp = true;
        }
    }
    // These checks cover all 150 hands together. They depend on what the seeds bring, so a change
    // to the shuffle or to the bots' choices can make one fail though every hand was played
    // correctly.
    for (uint16_t sub : {SUB_S_USER_TI_CARD, SUB_S_SUPPLE_CARD, SUB_S_USER_PAO_CARD, SUB_S_USER_WEI_CARD,
                         SUB_S_USER_PENG_CARD, SUB_S_USER_CHI_CARD, SUB_S_SEND_CARD, SUB_S_OUT_CARD})
        EXPECT_TRUE(subs.count(sub)) << "never saw sub " << sub;
    EXPECT_TRUE(chiWithFollowUp);
    EXPECT_TRUE(won);
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(selfDrawn);
}

TEST_F(TableTest, TheSameSeedDealsTheSameHand)
{
    // Each run gets a new host and a new table, so nothing but the seed differs between runs. Only
    // the payloads are compared, in the order they were sent.
    auto play = [&](uint64_t seed) {
        host = FakeTableHost{};
        table = std::make_unique<Table>(host, timing, seed);
        for (uint16_t chair = 0; chair < 3; ++chair) table->setAutomatic(chair, true);
        table->startHand(10);
        host.run(*table);
        std::vector<std::vector<uint8_t>> payloads;
        for (const auto& m : host.messages) payloads.push_back(m.payload);
        return payloads;
    };
    auto first = play(42);
    EXPECT_EQ(first, play(42));
    // Without this, a table that ignored its seed would pass.
    EXPECT_NE(first, play(43));
}
