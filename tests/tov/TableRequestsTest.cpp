// What the table asks of the game server, byte by byte as the far end of a real loopback
// connection receives it, and what it does when the connection is down.

#include "core/Notifications.h"
#include "core/Payloads.h"
#include "engine/NotificationCenter.h"
#include "tests/tov/TableFixture.h"

namespace tovtest {
namespace {

using namespace protocol;

// Drives a seated table's requests and checks what leaves for the game server. SetUp seats the
// players and opens the table without connecting, so a test that needs a live server calls
// connectGame itself and the one about a lost connection does not. A test then puts a choice into
// the shared record, sends a logic message or feeds in a server message, and reads the far end,
// the record and the view's message list. The helpers take packets off the connection as they
// check them, so expectations must follow the order of sending.
class TableRequests : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        openSeatedTable();
    }

    // The only packet the far end received, or an empty command when none or several came.
    static wire::PeerPacket onlyPacket(nettest::Peer& peer, int waitMilliseconds = 500)
    {
        // Up to two packets are asked for so that an unwanted second one makes the count wrong;
        // asking for one would hide it.
        const auto packets = peer.receive(2, waitMilliseconds);
        EXPECT_EQ(packets.size(), 1u);
        return packets.size() == 1 ? packets[0] : wire::PeerPacket{};
    }
    static void expectPacket(nettest::Peer& peer, uint16_t main, uint16_t sub, const Bytes& payload)
    {
        const wire::PeerPacket packet = onlyPacket(peer);
        EXPECT_EQ(packet.command.wMainCmdID, main);
        EXPECT_EQ(packet.command.wSubCmdID, sub);
        EXPECT_EQ(packet.payload, payload);
    }
    // Waits 100 ms for a packet, so each use adds that much to a passing test.
    static void expectNothing(nettest::Peer& peer) { EXPECT_TRUE(peer.receive(1, 100).empty()); }

    // The leading 1 says there is a card to play and opens the turn; with 0 the table answers with
    // a continue request instead.
    void myTurn() { game(SUB_S_OUT_CARD_NOTIFY, CMD_S_OutCardNotify{1, chairOf(VIEW_SEAT_ME)}.encode()); }
};

TEST_F(TableRequests, EveryLogicMessageSendsItsRequest)
{
    auto peer = connectGame();
    ASSERT_TRUE(peer->valid());
    // The chi request carries these four bytes as they stand. Peng, hu and pass must arrive with
    // zeros around their code although the chi bytes were set beforehand.
    record().cbOperateRequest[0] = CHI_LEFT;
    record().cbOperateRequest[1] = OPERATE_CHI;
    record().cbOperateRequest[2] = CHI_TWO_SMALL;
    record().cbOperateRequest[3] = 0;
    struct Case {
        int message;
        uint16_t sub;
        Bytes payload;
    };
    const Case cases[] = {
        {LOGIC_DEAL_OVER, SUB_C_DEAL_OVER, {}},
        {LOGIC_CHI, SUB_C_OPERATE_CARD, {CHI_LEFT, OPERATE_CHI, CHI_TWO_SMALL, 0}},
        {LOGIC_PENG, SUB_C_OPERATE_CARD, {0, OPERATE_PENG, 0, 0}},
        {LOGIC_HU, SUB_C_OPERATE_CARD, {0, OPERATE_HU, 0, 0}},
        {LOGIC_PASS, SUB_C_OPERATE_CARD, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        table().sendLogicMessage(c.message);
        expectPacket(*peer, MDM_GF_GAME, c.sub, c.payload);
    }
    // None of these seven values has a request, so a single silent wait after the loop covers them
    // all.
    for (int message : {1, 7, 8, int{LOGIC_SHOW_FRAME}, int{LOGIC_HIDE_FRAME}, 11, -1})
        table().sendLogicMessage(message);
    expectNothing(*peer);
    EXPECT_TRUE(view().messages().empty());
}

TEST_F(TableRequests, ThePlayersCardIsShownPlayedOnlyOnceItWentOut)
{
    auto peer = connectGame();
    deal(ordinaryHand(), VIEW_SEAT_ME, big(9));
    view().clear();

    // Not his turn: nothing goes out.
    record().cbCurrentCard = small(4);
    table().sendLogicMessage(LOGIC_OUT_CARD);
    expectNothing(*peer);
    myTurn();
    // A card he does not hold: nothing goes out.
    record().cbCurrentCard = 0x0B;
    // 0x0B is 11, one past the small cards 1..10 and below the big ones, which start at 0x11, so
    // no hand can hold it.
    table().sendLogicMessage(LOGIC_OUT_CARD);
    expectNothing(*peer);
    // The refused card leaves the turn open, which is why the valid play below still goes out.
    EXPECT_EQ(record().cbWaitOutCard, 1);

    record().cbCurrentCard = small(4);
    table().sendLogicMessage(LOGIC_OUT_CARD);
    expectPacket(*peer, MDM_GF_GAME, SUB_C_OUT_CARD, {small(4)});
    EXPECT_EQ(record().cbWaitOutCard, 0);
    EXPECT_EQ(record().wCurrentView, VIEW_SEAT_ME);
    EXPECT_EQ(record().wCardOwnerView, VIEW_SEAT_ME);
    // One LM_OUT_CARD for three attempts: the two refused ones told the view nothing.
    EXPECT_EQ(view().messages(), (std::vector<int>{LM_MY_TURN, LM_TIMER, LM_OUT_CARD}));
}

TEST_F(TableRequests, AChoiceMadeAfterTheServerPlayedForThePlayerLeavesTheCardInPlay)
{
    auto peer = connectGame();
    deal(ordinaryHand(), VIEW_SEAT_ME, big(9));
    myTurn();
    outCard(VIEW_SEAT_ME, small(4));  // his time ran out
    // His own choice comes a moment later, written over the card in play.
    record().cbCurrentCard = small(6);
    table().sendLogicMessage(LOGIC_OUT_CARD);
    expectNothing(*peer);
    // The late choice must be undone in the record, because the next card sent moves the card in
    // play to its owner's discards; a leftover small six would land there instead of the four.
    EXPECT_EQ(record().cbCurrentCard, small(4));
    sendCard(VIEW_SEAT_LEFT, big(2));
    ASSERT_EQ(record().nDiscardCount[VIEW_SEAT_ME], 1);
    EXPECT_EQ(record().cbDiscardCard[VIEW_SEAT_ME][0], small(4));
}

TEST_F(TableRequests, WithTheConnectionDownAPlayIsNotShownButTheConnectionLossIs)
{
    deal(ordinaryHand(), VIEW_SEAT_ME, big(9));
    myTurn();
    record().cbCurrentCard = small(4);
    // Set to another seat so that a play wrongly recorded as the player's own would show as a
    // change.
    record().wCardOwnerView = VIEW_SEAT_LEFT;
    view().clear();
    table().sendLogicMessage(LOGIC_OUT_CARD);
    EXPECT_EQ(view().messages(), (std::vector<int>{LM_NET_ERROR}));
    EXPECT_EQ(record().cbWaitOutCard, 1);
    EXPECT_EQ(record().wCardOwnerView, VIEW_SEAT_LEFT);
    // The choice is taken back while the turn and all 20 cards stay.
    EXPECT_EQ(record().cbCurrentCard, 0);
    EXPECT_EQ(record().nCardCount[VIEW_SEAT_ME], 20);

    view().clear();
    table().sendLogicMessage(LOGIC_PASS);
    EXPECT_FALSE(table().requestNextHand());
    // One entry for the pass and one for the next hand: each failed request reports the loss
    // itself.
    EXPECT_EQ(view().messages(), (std::vector<int>{LM_NET_ERROR, LM_NET_ERROR}));
}

TEST_F(TableRequests, NothingToPlayIsAnsweredWithContinue)
{
    auto peer = connectGame();
    deal(ordinaryHand(), VIEW_SEAT_ME, big(9));
    game(SUB_S_DEAL_FIRST_CARD, CMD_S_DealFirstCard{0}.encode());
    expectPacket(*peer, MDM_GF_GAME, SUB_C_CONTINUE_CARD, {});
    game(SUB_S_OUT_CARD_NOTIFY, CMD_S_OutCardNotify{0, chairOf(VIEW_SEAT_ME)}.encode());
    expectPacket(*peer, MDM_GF_GAME, SUB_C_CONTINUE_CARD, {});
    // Another chair with nothing to play is none of the player's business.
    game(SUB_S_OUT_CARD_NOTIFY, CMD_S_OutCardNotify{0, chairOf(VIEW_SEAT_LEFT)}.encode());
    deal(ordinaryHand(), VIEW_SEAT_LEFT, big(9));
    // This message names no chair, so the banker of the last deal decides whose it is; with the
    // banker on the left the player must stay silent.
    game(SUB_S_DEAL_FIRST_CARD, CMD_S_DealFirstCard{0}.encode());
    expectNothing(*peer);
    EXPECT_EQ(record().cbWaitOutCard, 0);
}

TEST_F(TableRequests, ThePrefetchIsAnsweredAtOnceAndAgainAfterTheDealsDelay)
{
    auto peer = connectGame();
    deal(ordinaryHand(), VIEW_SEAT_ME, big(9), 1, 1);
    ASSERT_EQ(record().nPrefetchDelay, 3);
    game(SUB_S_PREFETCH, {});
    expectPacket(*peer, MDM_GF_GAME, SUB_C_PREFETCH, {});
    step(87);  // 2.9 s
    expectNothing(*peer);
    // 87 + 6 = 93 frames at 30 a second is 3.1 s, just past the delay of 3.
    step(6);
    expectPacket(*peer, MDM_GF_GAME, SUB_C_PREFETCH_DONE, {});
    // Four more seconds, longer than the delay, would reveal a repeated answer.
    step(120);
    expectNothing(*peer);
}

TEST_F(TableRequests, TheConnectionCheckRaisesTheLossOnceEveryEightSeconds)
{
    auto peer = connectGame();
    // 242 frames take the table just past one eight-second check with the connection up, which
    // must stay silent.
    step(8 * 30 + 2);
    EXPECT_TRUE(view().messages().empty());
    dispatch().closeGameSocket();
    // Another 240 frames span one full interval, so the next check falls inside and finds the
    // socket closed.
    step(8 * 30);
    EXPECT_EQ(view().messages(), (std::vector<int>{LM_NET_ERROR}));
    // The check stops after it told the view.
    step(3 * 8 * 30);
    EXPECT_EQ(view().messages().size(), 1u);
}

TEST_F(TableRequests, AnExpressionAndTheNextHandGoToTheServer)
{
    auto peer = connectGame();
    tagExpressObj phrase;
    phrase.nKind = tagExpressObj::kPhrase;
    phrase.nIndex = 3;
    engine::NotificationCenter::instance().postNotification(notice::MSG_UI_ANS_EXPRESSION, &phrase);
    // The notification brings only the kind and the index; the table adds the player's own chair
    // between them.
    expectPacket(*peer, MDM_GF_GAME, SUB_GF_EXPRESSION,
                 CMD_GF_EXPRESSION{tagExpressObj::kPhrase, chairOf(VIEW_SEAT_ME), 3}.encode());
    EXPECT_TRUE(table().requestNextHand());
    // The next hand is asked for under the frame command, not the game command the other requests
    // here use.
    expectPacket(*peer, MDM_GF_FRAME, SUB_GF_NEXT_HAND, {});
}

}  // namespace
}  // namespace tovtest
