// The logic half of the table: how each game message and game scene changes the shared record
// and which view messages follow, in which order.

#include "tests/tov/TableFixture.h"

namespace tovtest {
namespace {

using namespace protocol;

// Sends encoded server messages to an open table and checks two results side by side: the shared
// record and the ordered view messages that came with the change. The server speaks in chairs and
// the record in seats around the local player, so payloads are built with chairOf and the arrays
// are read by seat, where 0 is right, 1 the local player and 2 left. Messages build on the record
// the earlier ones left, so the order of calls matters. told() empties the view's list and has to
// be called before a message whose view messages are to be checked alone.
class SceneLogicTest : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        openSeatedTable();
    }
    // The messages of the table since the last look.
    std::vector<int> told() { return view().takeNew(); }
};

TEST_F(SceneLogicTest, SeatsFollowThePlayersOwnChair)
{
    struct Case {
        uint16_t own;
        unsigned chair;
        uint16_t seat;
    };
    // The seat is (chair + 1 - own chair) modulo 3, which puts the local player on seat 1. Own
    // chair 2 and chair 0 give -1, that is seat 2. Chairs past 2 get no seat instead of wrapping:
    // chair 3 would otherwise land on seat 0 for own chair 1.
    const Case cases[] = {
        {1, 0, 0},
        {1, 1, 1},
        {1, 2, 2},
        {0, 0, 1},
        {0, 1, 2},
        {0, 2, 0},
        {2, 0, 2},
        {2, 1, 0},
        {2, 2, 1},
        {1, 3, NO_VIEW_SEAT},
        {1, 0xFFFF, NO_VIEW_SEAT},
    };
    for (const Case& c : cases) {
        seatPlayers(c.own);
        EXPECT_EQ(logic().switchViewChairID(c.chair), c.seat) << "own chair " << c.own << ", chair " << c.chair;
    }
    seatPlayers(1);
    EXPECT_EQ(logic().getChairGender(chairOf(VIEW_SEAT_RIGHT)), 2);
    EXPECT_EQ(logic().getViewGender(VIEW_SEAT_LEFT), 1);
    EXPECT_EQ(logic().getChairGender(3), 0);
}

TEST_F(SceneLogicTest, WithoutItsUserItemThePlayerKeepsTheChairTheRoomLastGaveHim)
{
    seatPlayers(2);
    // The status message has to come before the room is reset: it is where the logic learns chair
    // 2, and after the reset no user item can supply it.
    fromGameServer(MDM_GR_USER, SUB_GR_USER_STATUS, CMD_GR_UserStatus{kMe, kTable, 2, US_PLAY}.encode());
    room().reset();
    ASSERT_EQ(room().getMeUserItem(), nullptr);
    EXPECT_EQ(logic().switchViewChairID(2), VIEW_SEAT_ME);
    EXPECT_EQ(logic().switchViewChairID(0), VIEW_SEAT_LEFT);
    EXPECT_EQ(logic().getViewGender(VIEW_SEAT_LEFT), 0);
    // A deal still lands on the right seats.
    m_myChair = 2;
    // The fixture turns seats into chairs with m_myChair, so it has to agree with the chair 2 set
    // above; the left banker then sits on chair 0.
    deal(ordinaryHand(), VIEW_SEAT_LEFT, small(1));
    EXPECT_EQ(record().wBankerView, VIEW_SEAT_LEFT);
}

TEST_F(SceneLogicTest, TheDealTakesFourAlikeOutOfTheHandAndKeepsItsCountEqualToTheList)
{
    g_GlobalUnits.m_nLevelNoticeKind = 6;
    const Cards hand = {small(3), small(3), small(3), small(3), small(1), small(2),  small(4),
                        small(5), small(6), small(7), small(8), small(9), small(10), big(1),
                        big(2),   big(3),   big(4),   big(5),   big(6),   big(7)};
    deal(hand, VIEW_SEAT_RIGHT, big(9), 3, 1);

    const SceneData& d = record();
    EXPECT_EQ(d.nCardCount[0], 20);
    // The four small 3 leave the hand, 20 - 4 = 16, and the rest of the array is zeroed. The other
    // two counts stay at 20, as no cards of theirs are taken out.
    EXPECT_EQ(d.nCardCount[1], 16);
    EXPECT_EQ(d.nCardCount[2], 20);
    Cards expected(hand.begin() + 4, hand.end());
    EXPECT_EQ(countsOf(d.cbHandCardData, d.nCardCount[1]), countsOf(expected));
    EXPECT_TRUE(std::all_of(d.cbHandCardData + 16, std::end(d.cbHandCardData), [](uint8_t b) { return b == 0; }));
    // Twenty kinds of card with four of each make 80; three hands of 20 and the first card leave
    // 19.
    EXPECT_EQ(d.nLeftCardCount, 19);
    EXPECT_EQ(d.wBankerView, VIEW_SEAT_RIGHT);
    EXPECT_EQ(d.wCurrentView, VIEW_SEAT_RIGHT);
    EXPECT_EQ(d.wCurrentGender, 2);
    EXPECT_EQ(d.cbFirstCard, big(9));
    EXPECT_EQ(SceneLogic::m_FirstCard, big(9));
    EXPECT_EQ(d.nPrefetchDelay, 7);
    EXPECT_EQ(g_GlobalUnits.m_nLevelNoticeKind, 0);
    // The first hand on this device says so once.
    EXPECT_EQ(told(), (std::vector<int>{LM_GAME_START, LM_FIRST_GAME}));
    // The stored number goes up by one with each deal in this test, and the deal that takes it to
    // 1 is the one that sends LM_FIRST_GAME.
    EXPECT_EQ(engine::UserSettings::instance().getIntegerForKey("tov_key"), 1);
    deal(ordinaryHand(), VIEW_SEAT_ME, big(9));
    EXPECT_EQ(told(), (std::vector<int>{LM_GAME_START}));
    EXPECT_EQ(engine::UserSettings::instance().getIntegerForKey("tov_key"), 2);
    EXPECT_EQ(record().nCardCount[1], 20);
}

TEST_F(SceneLogicTest, TheBankerTakesTheFirstCard)
{
    deal(ordinaryHand(), VIEW_SEAT_ME, big(9));
    told();
    game(SUB_S_DEAL_FIRST_CARD, CMD_S_DealFirstCard{1}.encode());
    EXPECT_EQ(record().nCardCount[1], 21);
    // The card is appended behind the 20 dealt ones, not sorted in, so its index equals the old
    // count.
    EXPECT_EQ(record().cbHandCardData[20], big(9));
    EXPECT_EQ(record().nCountdown, 15);
    EXPECT_EQ(record().wCurrentView, VIEW_SEAT_ME);
    EXPECT_EQ(told(), (std::vector<int>{LM_TIMER, LM_FIRST_CARD}));

    deal(ordinaryHand(), VIEW_SEAT_LEFT, big(9));
    // The same payload as before, yet the left player gets the card: the seat comes from the
    // banker stored by the deal, so the deal must be handled first.
    game(SUB_S_DEAL_FIRST_CARD, CMD_S_DealFirstCard{1}.encode());
    EXPECT_EQ(record().nCardCount[2], 21);
    EXPECT_EQ(record().nCardCount[1], 20);
}

TEST_F(SceneLogicTest, AChiWithAFollowUpGroupLowersAnotherPlayersCountByFive)
{
    deal(ordinaryHand(), VIEW_SEAT_ME, big(9));
    sendCard(VIEW_SEAT_RIGHT, small(2));
    told();
    CMD_S_UserChiCard chi;
    chi.wActionUser = chairOf(VIEW_SEAT_LEFT);
    chi.cbActionCard = small(2);
    chi.cbResultCount = 2;
    // The first group uses the turned small 2 and costs two hand cards, and the follow-up group
    // comes wholly from the hand, so 20 - 2 - 3 = 15.
    chi.cbCardData[0] = {small(1), small(2), small(3)};
    chi.cbCardData[1] = {small(2), small(7), small(10)};
    game(SUB_S_USER_CHI_CARD, chi.encode());

    const SceneData& d = record();
    EXPECT_EQ(d.nCardCount[VIEW_SEAT_LEFT], 15);
    ASSERT_EQ(d.nWeaveCount[VIEW_SEAT_LEFT], 2);
    EXPECT_TRUE(
        sameWeave(d.WeaveItemArray[2][0], tagWeaveItem{WEAVE_CHI, 3, small(2), {small(1), small(2), small(3), 0}}));
    EXPECT_TRUE(
        sameWeave(d.WeaveItemArray[2][1], tagWeaveItem{WEAVE_CHI, 3, small(2), {small(2), small(7), small(10), 0}}));
    // Small 1-2-3 and small 2-7-10 count 3 each.
    EXPECT_EQ(d.nHuXi[VIEW_SEAT_LEFT], 6);
    EXPECT_EQ(std::memcmp(d.ChiCardMessage, chi.encode().data(), sizeof d.ChiCardMessage), 0);
    // The turned card now lies in a weave, so it is marked as taken; otherwise the next card
    // turned would move it to a discard row as well.
    EXPECT_EQ(d.cbCurrentCard, CURRENT_CARD_TAKEN);
    EXPECT_EQ(d.cbDiscardFlag, 0);
    EXPECT_EQ(told(), (std::vector<int>{LM_CHI_BI}));
}

TEST_F(SceneLogicTest, TheLocalPlayersChiTakesTheGroupsCardsOutOfHisHand)
{
    Cards hand = ordinaryHand();
    hand[12] = small(1);  // no big 3 in the hand
    deal(hand, VIEW_SEAT_ME, big(9));
    sendCard(VIEW_SEAT_LEFT, big(3));
    CMD_S_UserChiCard chi;
    chi.wActionUser = chairOf(VIEW_SEAT_ME);
    chi.cbActionCard = big(3);
    chi.cbResultCount = 1;
    chi.cbCardData[0] = {big(2), big(3), big(4)};
    told();
    game(SUB_S_USER_CHI_CARD, chi.encode());
    // Big 2 and big 4 leave the hand, 20 - 2 = 18; big 3 came from the table, so it must not be
    // looked for in the hand.
    EXPECT_EQ(record().nCardCount[1], 18);
    const std::vector<int> counts = countsOf(record().cbHandCardData, 18);
    EXPECT_EQ(counts[cardToIndex(big(2))], 0);
    EXPECT_EQ(counts[cardToIndex(big(4))], 0);
    EXPECT_EQ(counts[cardToIndex(small(1))], 2);
    EXPECT_EQ(told(), (std::vector<int>{LM_CHI}));
}

TEST_F(SceneLogicTest, TiAndPaoGrowTheWeaveTheyBelongTo)
{
    deal(ordinaryHand(), VIEW_SEAT_ME, big(9));
    sendCard(VIEW_SEAT_RIGHT, small(8));
    told();

    // All four from the hand: the card in play stays, and its owner becomes the actor.
    action(SUB_S_USER_TI_CARD, VIEW_SEAT_LEFT, small(9), 4);
    EXPECT_EQ(record().nCardCount[2], 16);
    EXPECT_EQ(record().cbCurrentCard, small(8));
    EXPECT_EQ(record().wCardOwnerView, VIEW_SEAT_LEFT);
    EXPECT_EQ(record().nActionCardCount, 4);
    EXPECT_TRUE(sameWeave(record().WeaveItemArray[2][0],
                          tagWeaveItem{WEAVE_TI, 4, small(9), {small(9), small(9), small(9), small(9)}}));

    // A ti on the seat's wei replaces the wei in place.
    action(SUB_S_USER_WEI_CARD, VIEW_SEAT_LEFT, small(6), WEAVE_WEI);
    ASSERT_EQ(record().nWeaveCount[2], 2);
    action(SUB_S_USER_TI_CARD, VIEW_SEAT_LEFT, small(6), 3);
    EXPECT_EQ(record().nWeaveCount[2], 2);
    EXPECT_EQ(record().WeaveItemArray[2][1].weaveKind, WEAVE_TI);
    EXPECT_EQ(record().WeaveItemArray[2][1].cardCount, 4);
    // The first ti took 4 of 20, the wei took 2 and this ti takes its action count of 3, which
    // leaves 11.
    EXPECT_EQ(record().nCardCount[2], 16 - 2 - 3);
    // After the wei and the ti of 3 no card is in play, whereas the ti of 4 left small 8 there.
    EXPECT_EQ(record().cbCurrentCard, CURRENT_CARD_TAKEN);

    // A pao of a card the seat holds as a peng replaces the peng.
    game(SUB_S_USER_PENG_CARD, CMD_S_UserPengCard{chairOf(VIEW_SEAT_RIGHT), big(4)}.encode());
    ASSERT_EQ(record().nWeaveCount[0], 1);
    EXPECT_EQ(record().nActionCardCount, 2);
    action(SUB_S_USER_PAO_CARD, VIEW_SEAT_RIGHT, big(4), 0);
    EXPECT_EQ(record().nWeaveCount[0], 1);
    EXPECT_TRUE(
        sameWeave(record().WeaveItemArray[0][0], tagWeaveItem{WEAVE_PAO, 4, big(4), {big(4), big(4), big(4), big(4)}}));
    // The pao's 9 replaces the 3 of the peng. Adding the pao as a new weave would give 12 and
    // count three of the cards twice.
    EXPECT_EQ(record().nHuXi[0], 9);
    EXPECT_EQ(record().cbPaoCard, big(4));
    EXPECT_EQ(told(), (std::vector<int>{LM_TI, LM_WEI, LM_TI, LM_PENG, LM_PAO}));
}

TEST_F(SceneLogicTest, OtherPlayersWeiDoNotCountTowardTheirShownHuXi)
{
    deal(ordinaryHand(), VIEW_SEAT_ME, big(9));
    action(SUB_S_USER_WEI_CARD, VIEW_SEAT_LEFT, big(2), WEAVE_WEI);
    EXPECT_EQ(record().nHuXi[2], 0);
    action(SUB_S_USER_WEI_CARD, VIEW_SEAT_LEFT, big(5), WEAVE_CHOUWEI);
    // A plain wei of another seat lies face down and adds nothing, so the 6 comes from the chouwei
    // of big cards alone.
    EXPECT_EQ(record().nHuXi[2], 6);
    EXPECT_EQ(record().nWeaveCount[2], 2);
    action(SUB_S_USER_WEI_CARD, VIEW_SEAT_ME, small(2), WEAVE_WEI);
    EXPECT_EQ(record().nHuXi[1], 3);
    EXPECT_EQ(record().nCardCount[1], 19);  // the hand held one small 2
    EXPECT_EQ(record().cbWeiCard, small(2));
    told();
    // A wei of another kind is kept as it came, without a view message.
    action(SUB_S_USER_WEI_CARD, VIEW_SEAT_RIGHT, big(1), WEAVE_PENG);
    EXPECT_EQ(record().nWeaveCount[0], 1);
    EXPECT_TRUE(told().empty());
}

TEST_F(SceneLogicTest, AnOperateNotifyTellsTheViewWhatIsOffered)
{
    deal(ordinaryHand(), VIEW_SEAT_ME, big(9));
    told();
    game(SUB_S_OPERATE_NOTIFY,
         CMD_S_OperateNotify{chairOf(VIEW_SEAT_ME), small(5), OPERATE_CHI | OPERATE_PENG}.encode());
    EXPECT_EQ(record().cbOperateCard, small(5));
    EXPECT_EQ(record().cbOperateCode, OPERATE_CHI | OPERATE_PENG);
    EXPECT_EQ(record().nCountdown, 15);
    EXPECT_EQ(told(), (std::vector<int>{LM_TIMER, LM_OPERATE_NOTIFY}));

    // Nothing offered and nobody to resume: a short timer on the local seat.
    game(SUB_S_OPERATE_NOTIFY, CMD_S_OperateNotify{INVALID_CHAIR_ID, 0, OPERATE_NULL}.encode());
    EXPECT_EQ(record().wCurrentView, VIEW_SEAT_ME);
    // An empty offer sends the timer message alone and counts from 5 instead of 15; the invalid
    // chair falls back to the local seat.
    EXPECT_EQ(record().nCountdown, 5);
    EXPECT_EQ(told(), (std::vector<int>{LM_TIMER}));
}

TEST_F(SceneLogicTest, TheFirstCardTurnedGoesNowhereAndTheNextMovesItToItsOwnersRow)
{
    deal(ordinaryHand(), VIEW_SEAT_ME, big(9));
    told();
    sendCard(VIEW_SEAT_RIGHT, small(5));
    // Nothing was in play before this card, so no row may grow, although LM_DISCARD is sent all
    // the same.
    EXPECT_TRUE(std::all_of(std::begin(record().nDiscardCount), std::end(record().nDiscardCount),
                            [](int n) { return n == 0; }));
    EXPECT_EQ(record().cbCurrentCard, small(5));
    EXPECT_EQ(record().nLeftCardCount, 18);
    sendCard(VIEW_SEAT_LEFT, big(6), 0);
    EXPECT_EQ(record().nDiscardCount[0], 1);
    EXPECT_EQ(record().cbDiscardCard[0][0], small(5));
    EXPECT_EQ(record().cbLastDiscardCard, small(5));
    // The right player's small 5 is now the last discard, while the card's owner has already
    // changed to the left player. The old owner therefore has to be read before the new card is
    // stored.
    EXPECT_EQ(record().wLastDiscardView, VIEW_SEAT_RIGHT);
    EXPECT_EQ(record().cbDiscardFlag, 1);
    EXPECT_EQ(record().cbShowCard, 0);
    EXPECT_EQ(record().wCardOwnerView, VIEW_SEAT_LEFT);
    EXPECT_EQ(told(), (std::vector<int>{LM_DISCARD, LM_SEND_CARD, LM_DISCARD, LM_SEND_CARD}));
}

TEST_F(SceneLogicTest, ASuppleCardGoesIntoTheHandAndNeverToADiscardRow)
{
    deal(ordinaryHand(), VIEW_SEAT_RIGHT, big(9));
    action(SUB_S_USER_TI_CARD, VIEW_SEAT_RIGHT, small(4), 4);
    told();
    game(SUB_S_SUPPLE_CARD, CMD_S_SuppleCard{chairOf(VIEW_SEAT_RIGHT), big(1)}.encode());
    // 20 less the four of the ti, plus the supple card, is 17. The card also comes off the stock,
    // 19 - 1 = 18.
    EXPECT_EQ(record().nCardCount[0], 17);
    EXPECT_EQ(record().nLeftCardCount, 18);
    EXPECT_EQ(told(), (std::vector<int>{LM_SUPPLE_CARD}));
    game(SUB_S_SUPPLE_CARD, CMD_S_SuppleCard{chairOf(VIEW_SEAT_ME), big(2)}.encode());
    EXPECT_EQ(record().nCardCount[1], 21);
    EXPECT_EQ(record().cbHandCardData[20], big(2));
    // The banker had nothing to play: the next card turned finds no card in play.
    sendCard(VIEW_SEAT_ME, small(6));
    EXPECT_TRUE(std::all_of(std::begin(record().nDiscardCount), std::end(record().nDiscardCount),
                            [](int n) { return n == 0; }));
}

TEST_F(SceneLogicTest, ADrawnHandFillsNoneOfTheSettlement)
{
    deal(ordinaryHand(), VIEW_SEAT_ME, big(9));
    told();
    dispatch().setGameStatus(true);
    CMD_S_GameEnd end;
    end.wWinUser = INVALID_CHAIR_ID;
    end.lGameScore = {-5, -5, -5};
    const Bytes payload = end.encode();
    game(SUB_S_GAME_END, payload);

    EXPECT_EQ(told(), (std::vector<int>{LM_GAME_END_DRAW}));
    EXPECT_FALSE(dispatch().gameStatus());
    // The raw payload is kept even for a draw, but the -5 scores in it are not copied to
    // nEndScore.
    EXPECT_EQ(std::memcmp(record().GameEndMessage, payload.data(), payload.size()), 0);
    EXPECT_EQ(record().wWinnerView, NO_VIEW_SEAT);
    EXPECT_EQ(record().HuCardInfo.weaveCount, 0);
    EXPECT_TRUE(
        std::all_of(std::begin(record().nEndScore), std::end(record().nEndScore), [](int s) { return s == 0; }));
    EXPECT_EQ(record().EndUserData[1].dwUserID, 0u);
    // The gift-box countdown runs down, and starts over after its last game.
    EXPECT_EQ(g_GlobalUnits.getGolbalUserData()->dwGamesToGiftBox, 2u);
    // With one game left, the end of this hand starts the countdown at 5 again instead of leaving
    // it at 0.
    g_GlobalUnits.getGolbalUserData()->dwGamesToGiftBox = 1;
    game(SUB_S_GAME_END, payload);
    EXPECT_EQ(g_GlobalUnits.getGolbalUserData()->dwGamesToGiftBox, 5u);
}

TEST_F(SceneLogicTest, AWonHandIsBrokenDownForTheSettlement)
{
    deal(ordinaryHand(), VIEW_SEAT_ME, big(9));
    action(SUB_S_USER_WEI_CARD, VIEW_SEAT_LEFT, big(5), WEAVE_WEI);
    // These two weaves lie on the table and are not part of the cards sent at the end; the
    // settlement has to add them to what it finds in the hand.
    game(SUB_S_USER_PENG_CARD, CMD_S_UserPengCard{chairOf(VIEW_SEAT_LEFT), big(9)}.encode());
    // The table kept the left player twice, the right one once, a user who has left, and one
    // who went to another table.
    room().insertItem([] {
        tagUserData elsewhere = user(4004, 0, 2, "elsewhere");
        elsewhere.wTableID = kTable + 1;
        return elsewhere;
    }());
    // Settlement users go by seat, so the repeated id, the unknown 9999 and the user of another
    // table must not fill or shift a seat.
    record().UserIdList = {kLeftUser, kRightUser, kLeftUser, 9999, 4004};
    told();

    CMD_S_GameEnd end;
    end.wWinUser = chairOf(VIEW_SEAT_LEFT);
    // With no winning card named apart, the eight cards below are the whole hand: two groups of
    // three and a pair.
    end.cbHuCard = 0;
    end.lGameScore[chairOf(VIEW_SEAT_RIGHT)] = -100;
    end.lGameScore[chairOf(VIEW_SEAT_ME)] = -200;
    end.lGameScore[chairOf(VIEW_SEAT_LEFT)] = 290;
    // Chair order: right (0), me (1), left (2); the winner's cards come last.
    const Cards right = {big(1), big(1), big(3)};
    const Cards mine = {small(9), small(10)};
    const Cards left = {small(1), small(2), small(3), big(2), big(7), big(10), small(4), small(4)};
    // cbCardData is one run without gaps in chair order, so the winner's eight cards start at 3 +
    // 2 = 5.
    end.cbCardCount = {3, 2, 8};
    size_t at = 0;
    for (const Cards* cards : {&right, &mine, &left})
        for (uint8_t card : *cards) end.cbCardData[at++] = card;
    game(SUB_S_GAME_END, end.encode());

    const SceneData& d = record();
    EXPECT_EQ(told(), (std::vector<int>{LM_GAME_END}));
    EXPECT_EQ(d.wWinnerView, VIEW_SEAT_LEFT);
    EXPECT_EQ(d.wCurrentView, VIEW_SEAT_LEFT);
    EXPECT_EQ(d.nEndScore[0], -100);
    EXPECT_EQ(d.nEndScore[1], -200);
    EXPECT_EQ(d.nEndScore[2], 290);
    EXPECT_EQ(d.EndUserData[0].dwUserID, kRightUser);
    EXPECT_EQ(d.EndUserData[1].dwUserID, kMe);
    EXPECT_EQ(d.EndUserData[2].dwUserID, kLeftUser);

    const tagHuCardInfo& info = d.HuCardInfo;
    EXPECT_EQ(info.eyeCard, small(4));
    // Groups found in the hand come first, then the weaves from the table in the order they were
    // made.
    ASSERT_EQ(info.weaveCount, 4);
    EXPECT_TRUE(sameWeave(info.weaves[0], makeThreeCardWeave(WEAVE_CHI, small(1), small(2), small(3))));
    EXPECT_TRUE(sameWeave(info.weaves[1], makeThreeCardWeave(WEAVE_CHI, big(2), big(7), big(10))));
    EXPECT_EQ(info.weaves[2].weaveKind, WEAVE_WEI);
    EXPECT_EQ(info.weaves[3].weaveKind, WEAVE_PENG);
    // Small 1-2-3 gives 3, big 2-7-10 gives 6, the big wei 6 and the big peng 3, in all 18. The
    // wei counts here, though another seat's wei shows as nothing during play.
    EXPECT_EQ(info.huXiCount, 3 + 6 + 6 + 3);
    EXPECT_EQ(std::vector<int>(d.nWeaveHuXi, d.nWeaveHuXi + 5), (std::vector<int>{3, 6, 6, 3, 0}));
}

// Six weaves on the winner's side of the table and two more in his hand: the settlement holds
// the first seven and says what it left out; the hu xi of every weave still counts.
TEST_F(SceneLogicTest, AWinnerWithMoreWeavesThanTheSettlementHoldsKeepsTheFirstSeven)
{
    deal(ordinaryHand(), VIEW_SEAT_ME, big(9));
    SceneData& d = record();
    d.nWeaveCount[VIEW_SEAT_LEFT] = 6;
    for (uint8_t w = 0; w < 6; ++w) {
        const uint8_t card = big(static_cast<uint8_t>(w + 1));
        d.WeaveItemArray[VIEW_SEAT_LEFT][w] = makeThreeCardWeave(WEAVE_PENG, card, card, card);
    }
    CMD_S_GameEnd end;
    end.wWinUser = chairOf(VIEW_SEAT_LEFT);
    const Cards left = {small(1), small(2), small(3), small(5), small(6), small(7), small(4), small(4)};
    end.cbCardCount[chairOf(VIEW_SEAT_LEFT)] = static_cast<uint8_t>(left.size());
    size_t at = 0;
    for (uint16_t chair = 0; chair < chairOf(VIEW_SEAT_LEFT); ++chair) at += end.cbCardCount[chair];
    std::copy(left.begin(), left.end(), end.cbCardData.begin() + static_cast<long>(at));

    // The capture has to exist before the hand ends, or the line about the weave left out would be
    // missed.
    engine::LogCapture log;
    game(SUB_S_GAME_END, end.encode());
    const tagHuCardInfo& info = d.HuCardInfo;
    ASSERT_EQ(info.weaveCount, MAX_WEAVES);
    EXPECT_TRUE(sameWeave(info.weaves[0], makeThreeCardWeave(WEAVE_CHI, small(1), small(2), small(3))));
    EXPECT_TRUE(sameWeave(info.weaves[1], makeThreeCardWeave(WEAVE_CHI, small(5), small(6), small(7))));
    // Two groups from the hand leave five slots: slots 2 to 6 hold the pengs of big 1 to big 5,
    // and the one of big 6 is dropped.
    for (size_t w = 2; w < MAX_WEAVES; ++w) EXPECT_EQ(info.weaves[w].centerCard, big(static_cast<uint8_t>(w - 1)));
    EXPECT_EQ(log.count("does not fit the settlement"), 1u);
    // The total is 21: 3 for 1-2-3, 0 for 5-6-7 and 3 for each of six pengs, the dropped one
    // included. The stored slots alone add up to 18.
    EXPECT_EQ(info.huXiCount, 3 + 0 + 6 * 3);
    EXPECT_EQ(std::vector<int>(d.nWeaveHuXi, d.nWeaveHuXi + MAX_WEAVES), (std::vector<int>{3, 0, 3, 3, 3, 3, 3}));
}

TEST_F(SceneLogicTest, AHandShownByItsFoursOrThreesSkipsTheAnalysis)
{
    deal(ordinaryHand(), VIEW_SEAT_ME, big(9));
    CMD_S_GameEnd end;
    end.wWinUser = chairOf(VIEW_SEAT_ME);
    end.cbCardCount[chairOf(VIEW_SEAT_ME)] = 7;
    const Cards mine = {small(5), small(5), small(5), small(5), big(8), big(8), big(8)};
    size_t at = 0;
    for (uint16_t chair = 0; chair < chairOf(VIEW_SEAT_ME); ++chair) at += end.cbCardCount[chair];
    std::copy(mine.begin(), mine.end(), end.cbCardData.begin() + static_cast<long>(at));

    end.cbShowFours = 1;
    game(SUB_S_GAME_END, end.encode());
    ASSERT_EQ(record().HuCardInfo.weaveCount, 1);
    EXPECT_TRUE(sameWeave(record().HuCardInfo.weaves[0],
                          tagWeaveItem{WEAVE_TI, 4, small(5), {small(5), small(5), small(5), small(5)}}));
    EXPECT_EQ(record().nWeaveHuXi[0], 9);

    end.cbShowFours = 0;
    end.cbShowThrees = 1;
    game(SUB_S_GAME_END, end.encode());
    ASSERT_EQ(record().HuCardInfo.weaveCount, 2);
    EXPECT_TRUE(
        sameWeave(record().HuCardInfo.weaves[1], tagWeaveItem{WEAVE_WEI, 3, big(8), {big(8), big(8), big(8), big(8)}}));
    // The total stays 0, since the breakdown that adds it up is skipped; this mode lists both the
    // four and the three.
    EXPECT_EQ(record().HuCardInfo.huXiCount, 0);
}

TEST_F(SceneLogicTest, APlayedCardComesOffTheHandOrTheCount)
{
    deal(ordinaryHand(), VIEW_SEAT_ME, big(9));
    game(SUB_S_OUT_CARD_NOTIFY, CMD_S_OutCardNotify{1, chairOf(VIEW_SEAT_ME)}.encode());
    EXPECT_EQ(record().cbWaitOutCard, 1);
    EXPECT_EQ(told(), (std::vector<int>{LM_GAME_START, LM_FIRST_GAME, LM_MY_TURN, LM_TIMER}));

    // The server plays for the player: shown as played.
    outCard(VIEW_SEAT_ME, small(4));
    EXPECT_EQ(record().cbWaitOutCard, 0);
    EXPECT_EQ(record().nCardCount[1], 19);
    EXPECT_EQ(countsOf(record().cbHandCardData, 19)[cardToIndex(small(4))], 0);
    EXPECT_EQ(record().wCardOwnerView, VIEW_SEAT_ME);
    EXPECT_EQ(told(), (std::vector<int>{LM_OUT_CARD}));

    // He played it himself: already shown; another card than his is an error.
    record().cbCurrentCard = small(5);
    outCard(VIEW_SEAT_ME, small(5));
    EXPECT_TRUE(told().empty());
    record().cbCurrentCard = small(6);
    outCard(VIEW_SEAT_ME, small(7));
    EXPECT_EQ(told(), (std::vector<int>{LM_NET_ERROR}));

    outCard(VIEW_SEAT_RIGHT, big(5));
    EXPECT_EQ(record().nCardCount[0], 19);
    EXPECT_EQ(record().cbCurrentCard, big(5));
    EXPECT_EQ(told(), (std::vector<int>{LM_OUT_CARD}));
}

TEST_F(SceneLogicTest, APlayScenesRestoresTheTableInOrder)
{
    CMD_S_StatusPlay play;
    play.lCellScore = 50;
    play.wBankerUser = chairOf(VIEW_SEAT_LEFT);
    play.wCurrentUser = chairOf(VIEW_SEAT_ME);
    play.cbLeftCardCount = 12;
    const Cards hand = {small(1), small(1), small(2), big(7), big(7), big(7), big(10)};
    for (uint8_t card : hand) ++play.cbCardIndex[cardToIndex(card)];
    play.cbUserCardCount[chairOf(VIEW_SEAT_RIGHT)] = 15;
    play.cbUserCardCount[chairOf(VIEW_SEAT_ME)] = 9;  // not what the counts say
    play.cbUserCardCount[chairOf(VIEW_SEAT_LEFT)] = 16;
    play.cbWeaveCount[chairOf(VIEW_SEAT_RIGHT)] = 2;
    play.WeaveItemArray[chairOf(VIEW_SEAT_RIGHT)][0] = makeAlikeWeave(WEAVE_WEI, big(3), 3);
    play.WeaveItemArray[chairOf(VIEW_SEAT_RIGHT)][1] = makeAlikeWeave(WEAVE_PENG, big(4), 3);
    play.cbWeaveCount[chairOf(VIEW_SEAT_ME)] = 1;
    play.WeaveItemArray[chairOf(VIEW_SEAT_ME)][0] = makeAlikeWeave(WEAVE_WEI, small(8), 3);
    play.cbDiscardCount[chairOf(VIEW_SEAT_LEFT)] = 2;
    play.cbDiscardCard[chairOf(VIEW_SEAT_LEFT)][0] = small(5);
    play.cbDiscardCard[chairOf(VIEW_SEAT_LEFT)][1] = big(6);
    scene(GS_PLAYING, play.encode());

    const SceneData& d = record();
    EXPECT_EQ(told(),
              (std::vector<int>{LM_SCENE_START, LM_LEFT_CARD, LM_SCENE_HAND, LM_SCENE_WEAVES, LM_SCENE_DISCARDS,
                                LM_TIMER, LM_SCENE_END}));
    EXPECT_EQ(d.nCellScore, 50);
    EXPECT_EQ(d.wBankerView, VIEW_SEAT_LEFT);
    EXPECT_EQ(d.wCurrentView, VIEW_SEAT_ME);
    EXPECT_EQ(d.wCardOwnerView, VIEW_SEAT_ME);
    EXPECT_EQ(d.nLeftCardCount, 12);
    EXPECT_EQ(d.nCardCount[0], 15);
    // 2 + 1 + 3 + 1 from the index counts is 7; taking the 9 from the message would make the count
    // disagree with the card list.
    EXPECT_EQ(d.nCardCount[1], 7);
    EXPECT_EQ(d.nCardCount[2], 16);
    EXPECT_EQ(Cards(d.cbHandCardData, d.cbHandCardData + 7), hand);
    EXPECT_EQ(d.nWeaveCount[0], 2);
    EXPECT_EQ(d.nHuXi[0], 3);  // the wei lies face down
    // His own wei of small cards counts 3, as the local player sees it; for the right player the 3
    // is the peng alone.
    EXPECT_EQ(d.nHuXi[1], 3);
    EXPECT_EQ(d.nDiscardCount[2], 2);
    EXPECT_EQ(d.cbDiscardCard[2][1], big(6));
    EXPECT_EQ(d.nCountdown, 10);
}

TEST_F(SceneLogicTest, ARestoredTableLearnsTheCardInPlayFromTheNextOffer)
{
    deal(ordinaryHand(), VIEW_SEAT_ME, big(9));
    sendCard(VIEW_SEAT_LEFT, small(5));
    CMD_S_StatusPlay play;
    play.wBankerUser = chairOf(VIEW_SEAT_ME);
    play.wCurrentUser = chairOf(VIEW_SEAT_RIGHT);
    play.cbCardIndex[0] = 2;
    play.cbUserCardCount = {10, 2, 10};
    play.cbDiscardCount[chairOf(VIEW_SEAT_LEFT)] = 1;
    play.cbDiscardCard[chairOf(VIEW_SEAT_LEFT)][0] = small(5);

    // The small 5 kept from before went to its row meanwhile: the next card turned must not
    // move it there again.
    scene(GS_PLAYING, play.encode());
    // The scene does not name a card in play, so the record uses the taken mark, which keeps the
    // next turned card from moving anything.
    EXPECT_EQ(record().cbCurrentCard, CURRENT_CARD_TAKEN);
    sendCard(VIEW_SEAT_RIGHT, big(3));
    EXPECT_EQ(record().nDiscardCount[VIEW_SEAT_LEFT], 1);

    // An offer after the scene names the card in play, the right player's.
    scene(GS_PLAYING, play.encode());
    // After the scene the owner is known, the current user on the right, but the card is not. The
    // first offer supplies big 7, and the next turned card can then move it to the right row.
    game(SUB_S_OPERATE_NOTIFY, CMD_S_OperateNotify{chairOf(VIEW_SEAT_ME), big(7), OPERATE_PENG}.encode());
    EXPECT_EQ(record().cbCurrentCard, big(7));
    sendCard(VIEW_SEAT_ME, big(8));
    ASSERT_EQ(record().nDiscardCount[VIEW_SEAT_RIGHT], 1);
    EXPECT_EQ(record().cbDiscardCard[VIEW_SEAT_RIGHT][0], big(7));
    // Later offers are on the card the table already knows.
    game(SUB_S_OPERATE_NOTIFY, CMD_S_OperateNotify{chairOf(VIEW_SEAT_ME), big(2), OPERATE_PENG}.encode());
    // Big 8 was turned since, so the offer's big 2 must not replace it; the card is learned from
    // an offer just while it is unknown.
    EXPECT_EQ(record().cbCurrentCard, big(8));
}

TEST_F(SceneLogicTest, AFreeSceneNamesTheBankerAndOtherStatusesChangeNothing)
{
    scene(GS_FREE, CMD_S_StatusFree{10, chairOf(VIEW_SEAT_RIGHT)}.encode());
    EXPECT_EQ(record().wBankerView, VIEW_SEAT_RIGHT);
    EXPECT_EQ(told(), (std::vector<int>{LM_SCENE_FREE}));
    scene(GS_FREE, CMD_S_StatusFree{10, INVALID_CHAIR_ID}.encode());
    EXPECT_EQ(record().wBankerView, NO_VIEW_SEAT);
    told();
    const SceneData before = record();
    // The bytes are all 1 rather than 0, so reading them as a scene would show up as a change in
    // the record.
    scene(50, Bytes(264, 1));
    expectSameRecord(before, record());
    EXPECT_TRUE(told().empty());
}

TEST_F(SceneLogicTest, TheCellScoreComesFromTheKindsThatCarryIt)
{
    struct Case {
        uint16_t kind;
        int expected;
    };
    // Kinds 0, 1 and 4 take the first value, 2 and 5 the second, and 3 and 6 leave the score as it
    // was.
    for (const Case& c : {Case{0, 11}, Case{1, 11}, Case{4, 11}, Case{2, 22}, Case{5, 22}, Case{3, 7}, Case{6, 7}}) {
        record().nCellScore = 7;
        game(SUB_S_CELL_SCORE, CMD_S_CellScore{c.kind, 11, 22}.encode());
        EXPECT_EQ(record().nCellScore, c.expected) << "kind " << c.kind;
    }
    EXPECT_TRUE(told().empty());
}

}  // namespace
}  // namespace tovtest
