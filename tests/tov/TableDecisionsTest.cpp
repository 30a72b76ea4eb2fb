// The player's decisions at the table with its real root view: the game's messages arrive the
// way the game server's packets do, the player answers with injected touches, and what the
// table asks of the server is read byte by byte at the far end of a loopback connection. The
// operation box for every offer code, the answers as requests, the game moving on under an
// offer, the turn timer at the acting seat, and auto-play with its lock.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "tests/tov/SceneViewFixture.h"
#include "tov/CardChiBox.h"
#include "tov/OprationBox.h"
#include "tov/TableMessages.h"
#include "tov/TimerView.h"
#include "tov/TrusteeLayer.h"

namespace tovtest {
namespace {

using namespace protocol;

class TableDecisions : public SceneViewTest {
protected:
    void SetUp() override
    {
        SceneViewTest::SetUp();
        seatPlayers();
        openTable();
        m_peer = connectGame();
        ASSERT_TRUE(m_peer->valid());
    }

    // A hand that may chi a small one offered in two steps: the run leaves the hand's own
    // small one to be put down with another run.
    static Cards chiHand()
    {
        return {small(1), big(1),    small(2), small(2), small(3), small(3), small(5), small(6), small(7), small(8),
                small(9), small(10), big(2),   big(3),   big(4),   big(5),   big(6),   big(7),   big(8),   big(9)};
    }
    void dealTo(const Cards& hand)
    {
        dealAndShow(hand, VIEW_SEAT_RIGHT, big(10));
        gameRequests();
    }
    void offerToMe(uint8_t card, uint8_t codes)
    {
        game(SUB_S_OPERATE_NOTIFY, CMD_S_OperateNotify{chairOf(VIEW_SEAT_ME), card, codes}.encode());
    }
    // The game moves on: another player is asked to play.
    void turnOf(uint16_t seat) { game(SUB_S_OUT_CARD_NOTIFY, CMD_S_OutCardNotify{1, chairOf(seat)}.encode()); }
    bool caughtUp()
    {
        return stepFor(3, [&] { return settled(); });
    }

    // The game requests the far end received (keep-alives left out).
    std::vector<wire::PeerPacket> gameRequests(int waitMilliseconds = 200)
    {
        std::vector<wire::PeerPacket> found;
        for (const wire::PeerPacket& packet : m_peer->receive(16, waitMilliseconds))
            if (packet.command.wMainCmdID == MDM_GF_GAME) found.push_back(packet);
        return found;
    }
    // The operate requests among them.
    std::vector<Bytes> operateRequests(int waitMilliseconds = 200)
    {
        std::vector<Bytes> found;
        for (const wire::PeerPacket& packet : gameRequests(waitMilliseconds))
            if (packet.command.wSubCmdID == SUB_C_OPERATE_CARD) found.push_back(packet.payload);
        return found;
    }
    std::vector<uint8_t> playedCards(int waitMilliseconds = 200)
    {
        std::vector<uint8_t> found;
        for (const wire::PeerPacket& packet : gameRequests(waitMilliseconds))
            if (packet.command.wSubCmdID == SUB_C_OUT_CARD && !packet.payload.empty())
                found.push_back(packet.payload[0]);
        return found;
    }

    static engine::Vec2 centreOf(const engine::Node* node)
    {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    }
    static void tapOn(const engine::Node* node) { tapAt(centreOf(node)); }
    static void tapAt(const engine::Vec2& at)
    {
        touchAt(&engine::TouchDispatcher::touchBegan, at);
        touchAt(&engine::TouchDispatcher::touchEnded, at);
    }
    static void touchAt(void (engine::TouchDispatcher::*phase)(float, float, int), const engine::Vec2& at)
    {
        const engine::Vec2 frame = engine::Director::instance().convertToUI(at);
        (engine::Director::instance().getTouchDispatcher().*phase)(frame.x, frame.y, 0);
    }
    void pick(int type, int k) { tapOn(box().chiBox(type)->cardSprite(3 * k + 1)); }
    // Slides the auto-play lock past its reach.
    static void slideTheLock()
    {
        touchAt(&engine::TouchDispatcher::touchBegan, engine::Vec2(427, 240));
        touchAt(&engine::TouchDispatcher::touchMoved, engine::Vec2(540, 240));
        touchAt(&engine::TouchDispatcher::touchMoved, engine::Vec2(640, 240));
        touchAt(&engine::TouchDispatcher::touchEnded, engine::Vec2(640, 240));
    }

    // Two timers run out in a row, on the player's turn and on an offer; the next message then
    // starts auto-play.
    void runOutTwice()
    {
        myTurn();
        tableView().onTimerOver();
        outCard(VIEW_SEAT_ME, small(1));
        offerToMe(small(2), OPERATE_PENG);
        ASSERT_TRUE(caughtUp());
        tableView().onTimerOver();
        ASSERT_EQ(tableView().timeouts(), 2);
        sendCard(VIEW_SEAT_LEFT, big(10));
    }

    OprationBox& box() { return *tableView().oprationBox(); }
    TimerView& timer() { return *tableView().timerView(); }

    std::unique_ptr<nettest::Peer> m_peer;
};

TEST_F(TableDecisions, EachOfferCodeShowsTheButtonsItNames)
{
    dealTo(chiHand());
    struct Case {
        uint8_t codes;
        bool chi, peng, hu;
    };
    const Case cases[] = {{OPERATE_CHI, true, false, false},
                          {0x10, true, false, false},
                          {OPERATE_PENG, false, true, false},
                          {OPERATE_HU, false, false, true},
                          {OPERATE_CHI | OPERATE_PENG, true, true, false},
                          {0x10 | OPERATE_HU, true, false, true},
                          {OPERATE_PENG | OPERATE_HU, false, true, true},
                          {OPERATE_CHI | OPERATE_PENG | OPERATE_HU, true, true, true},
                          {0x40, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "codes 0x" << std::hex << int{c.codes});
        offerToMe(small(1), c.codes);
        ASSERT_TRUE(caughtUp());
        stepSeconds(0.3);
        EXPECT_TRUE(tableView().isBoxOpened());
        const bool any = c.chi || c.peng || c.hu;
        EXPECT_EQ(box().isVisible(), any);
        EXPECT_EQ(box().isOpen(), any);
        if (any) {
            EXPECT_EQ(box().chiButton()->isEnabled(), c.chi);
            EXPECT_EQ(box().pengButton()->isEnabled(), c.peng);
            EXPECT_EQ(box().huButton()->isEnabled(), c.hu);
            EXPECT_TRUE(box().cancelButton()->isVisible());
        }
        turnOf(VIEW_SEAT_LEFT);
        EXPECT_FALSE(box().isVisible());
        EXPECT_FALSE(tableView().isBoxOpened());
    }
    // An offer with no answer the box can show is still passed when its time runs out.
    offerToMe(small(1), 0x40);
    ASSERT_TRUE(caughtUp());
    stepSeconds(30.5);
    EXPECT_EQ(operateRequests(), std::vector<Bytes>{Bytes(4, 0)});
    // Codes 0: somebody else decides; only the timer runs.
    game(SUB_S_OPERATE_NOTIFY, CMD_S_OperateNotify{chairOf(VIEW_SEAT_LEFT), small(1), 0}.encode());
    ASSERT_TRUE(caughtUp());
    EXPECT_FALSE(tableView().isBoxOpened());
    EXPECT_TRUE(timer().isVisible());
    EXPECT_EQ(timer().seat(), VIEW_SEAT_LEFT);
}

TEST_F(TableDecisions, TouchedAnswersGoOutAsTheOperateRequests)
{
    dealTo(chiHand());
    struct Case {
        const char* name;
        uint8_t codes;
        std::function<void()> answer;
        Bytes request;
    };
    const Case cases[] = {
        {"peng", OPERATE_PENG | OPERATE_CHI, [this] { tapOn(box().pengButton()); }, {0, OPERATE_PENG, 0, 0}},
        {"hu", OPERATE_HU, [this] { tapOn(box().huButton()); }, {0, OPERATE_HU, 0, 0}},
        {"cancel", OPERATE_HU | OPERATE_PENG, [this] { tapOn(box().cancelButton()); }, {0, 0, 0, 0}},
        {"chi in two steps",
         OPERATE_CHI,
         [this] {
             tapOn(box().chiButton());
             pick(1, 1);  // the run, after the two-and-one
             stepSeconds(0.6);
             pick(2, 0);
         },
         {CHI_LEFT, OPERATE_CHI, CHI_LEFT, 0}},
        {"chi with the hand's copy",
         OPERATE_CHI,
         [this] {
             tapOn(box().chiButton());
             pick(1, 0);
         },
         {CHI_TWO_SMALL, OPERATE_CHI, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        offerToMe(small(1), c.codes);
        ASSERT_TRUE(caughtUp());
        stepSeconds(0.3);
        c.answer();
        EXPECT_EQ(operateRequests(), std::vector<Bytes>{c.request});
        EXPECT_FALSE(box().isVisible());
        EXPECT_FALSE(tableView().isBoxOpened()) << "the timer's end passes nothing more";
    }
}

TEST_F(TableDecisions, TheGameMovingOnTakesTheOfferAwayUnanswered)
{
    dealTo(chiHand());
    // Shown: the next message closes it, and what was under the finger answers nothing.
    offerToMe(small(1), OPERATE_CHI | OPERATE_PENG);
    ASSERT_TRUE(caughtUp());
    stepSeconds(0.3);
    tapOn(box().chiButton());
    const engine::Vec2 option = centreOf(box().chiBox(1)->cardSprite(1));
    const engine::Vec2 peng = centreOf(box().pengButton());
    sendCard(VIEW_SEAT_LEFT, big(10));
    EXPECT_FALSE(box().isOpen());
    EXPECT_FALSE(box().chiBox(1)->isTakingTouches());
    tapAt(option);
    tapAt(peng);
    stepSeconds(25);
    EXPECT_TRUE(operateRequests().empty());
    EXPECT_EQ(tableView().timeouts(), 0);

    // Still waiting in the action queue when the game moved on: never shown.
    offerToMe(small(1), OPERATE_PENG);
    turnOf(VIEW_SEAT_LEFT);
    bool shown = false;
    for (int frame = 0; frame < 60; ++frame) {
        step();
        shown = shown || box().isVisible();
    }
    EXPECT_FALSE(shown);

    // Two offers queued together: only the later one is shown, once the queue reaches it.
    offerToMe(small(1), OPERATE_PENG);
    offerToMe(small(1), OPERATE_HU);
    size_t queuedWhenShown = 99;
    for (int frame = 0; frame < 60 && !box().isVisible(); ++frame) {
        step();
        if (box().isVisible()) queuedWhenShown = actions().queuedCount();
    }
    EXPECT_EQ(queuedWhenShown, 0u);
    EXPECT_TRUE(box().huButton()->isEnabled());
    EXPECT_FALSE(box().pengButton()->isEnabled());
    stepSeconds(0.3);
    tapOn(box().huButton());
    EXPECT_EQ(operateRequests(), (std::vector<Bytes>{Bytes{0, OPERATE_HU, 0, 0}}));
}

TEST_F(TableDecisions, AnOfferMadeDuringTheDealIsStillTheDecisionOfThePlayerOnceTheDealHasEnded)
{
    // A fast server: the banker on the right takes his first card and plays it, and the player is
    // offered it, all while the hand is still being dealt. Touched or timed out, the answer goes.
    struct Case {
        const char* name;
        std::function<void()> answer;
        Bytes request;
    };
    const Case cases[] = {
        {"peng touched", [this] { tapOn(box().pengButton()); }, {0, OPERATE_PENG, 0, 0}},
        {"timer run out", [this] { stepSeconds(30.5); }, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        deal(chiHand(), VIEW_SEAT_RIGHT, big(10));
        stepSeconds(0.9);
        ASSERT_FALSE(tableView().isDealFinished());
        game(SUB_S_DEAL_FIRST_CARD, CMD_S_DealFirstCard{1}.encode());
        turnOf(VIEW_SEAT_RIGHT);
        outCard(VIEW_SEAT_RIGHT, big(10));
        offerToMe(big(10), OPERATE_PENG);
        ASSERT_TRUE(stepFor(8, [&] { return tableView().isDealFinished() && settled(); }));
        stepSeconds(0.3);
        gameRequests();

        EXPECT_TRUE(tableView().isBoxOpened());
        EXPECT_TRUE(box().isOpen());
        EXPECT_TRUE(box().isVisible());
        EXPECT_TRUE(box().pengButton()->isEnabled());
        EXPECT_TRUE(timer().isVisible());
        EXPECT_EQ(timer().seat(), VIEW_SEAT_ME);
        // The banker's first card is his: the player has an offer to answer, no card to play.
        EXPECT_FALSE(cards().getIsMyTurn());
        c.answer();
        EXPECT_EQ(operateRequests(), std::vector<Bytes>{c.request});
        EXPECT_FALSE(box().isOpen());
    }
}

TEST_F(TableDecisions, TheTimerRunsAtTheActingSeatAndItsEndAnswersForThePlayer)
{
    dealTo(ordinaryHand());
    // The table's first timer runs 30 s, whatever the record's 15 says.
    offerToMe(small(1), OPERATE_PENG);
    ASSERT_TRUE(caughtUp());
    EXPECT_EQ(record().nCountdown, 15);
    EXPECT_TRUE(timer().isVisible());
    EXPECT_EQ(timer().seat(), VIEW_SEAT_ME);
    EXPECT_EQ(timer().count(), 30u);
    stepSeconds(29);
    EXPECT_EQ(timer().count(), 1u);
    EXPECT_TRUE(box().isOpen());
    stepSeconds(1.1);
    EXPECT_FALSE(timer().isVisible());
    EXPECT_FALSE(box().isVisible());
    EXPECT_EQ(operateRequests(), std::vector<Bytes>{Bytes(4, 0)});
    EXPECT_EQ(tableView().timeouts(), 1);

    // Every later one runs 20 s; on his turn its end plays his first single card.
    myTurn();
    EXPECT_EQ(timer().count(), 20u);
    stepSeconds(20.1);
    EXPECT_EQ(playedCards(), std::vector<uint8_t>{small(1)});
    EXPECT_EQ(tableView().timeouts(), 2);
    EXPECT_FALSE(tableView().isAutoPlay());
    EXPECT_FALSE(tableView().trusteeLayer()->isVisible());

    // The next message starts auto-play under the lock.
    outCard(VIEW_SEAT_ME, small(1));
    sendCard(VIEW_SEAT_RIGHT, big(10));
    EXPECT_TRUE(tableView().isAutoPlay());
    EXPECT_TRUE(tableView().trusteeLayer()->isVisible());
    EXPECT_EQ(tableView().trusteeLayer()->lock()->getPosition(), engine::Vec2(427, 240));
}

TEST_F(TableDecisions, AutoPlayAnswersEveryTurnUntilTheLockIsSlidAside)
{
    dealTo(ordinaryHand());
    ASSERT_NO_FATAL_FAILURE(runOutTwice());
    ASSERT_TRUE(tableView().isAutoPlay());
    gameRequests();

    // Under the lock the table plays the first single card and passes every offer at once.
    myTurn();
    EXPECT_FALSE(timer().isVisible());
    EXPECT_EQ(playedCards(), std::vector<uint8_t>{small(2)});
    outCard(VIEW_SEAT_ME, small(2));
    offerToMe(small(3), OPERATE_PENG | OPERATE_CHI);
    ASSERT_TRUE(caughtUp());
    EXPECT_FALSE(box().isVisible());
    EXPECT_EQ(operateRequests(), std::vector<Bytes>{Bytes(4, 0)});
    // The hand below takes no touch.
    turnOf(VIEW_SEAT_LEFT);
    tapOn(cards().slotSprite(0));
    EXPECT_EQ(cards().dragCard(), nullptr);

    slideTheLock();
    EXPECT_FALSE(tableView().isAutoPlay());
    EXPECT_FALSE(tableView().trusteeLayer()->isVisible());
    // His turns are his own again.
    myTurn();
    EXPECT_TRUE(cards().getIsMyTurn());
    EXPECT_TRUE(playedCards().empty());
}

TEST_F(TableDecisions, AnAskThatCrossesThePlayersCardOnTheWayIsTheAskItAnswered)
{
    // Two small fours in the hand: a second removal would take the one he kept.
    Cards hand = ordinaryHand();
    hand[19] = small(4);
    dealAndShow(hand, VIEW_SEAT_ME, big(10));
    // The banker's turn opens as his first card shows, before the server has asked for a card.
    game(SUB_S_DEAL_FIRST_CARD, CMD_S_DealFirstCard{1}.encode());
    ASSERT_TRUE(stepFor(5, [&] { return settled() && cards().getIsMyTurn(); }));
    gameRequests();
    const int slot = cards().columns().findCard(small(4));
    ASSERT_NE(slot, NO_SLOT);
    const engine::Vec2 from = centreOf(cards().slotSprite(slot));
    touchAt(&engine::TouchDispatcher::touchBegan, from);
    touchAt(&engine::TouchDispatcher::touchMoved, engine::Vec2(from.x, 0.75f * 480));
    touchAt(&engine::TouchDispatcher::touchEnded, engine::Vec2(from.x, 0.75f * 480));
    EXPECT_EQ(playedCards(), std::vector<uint8_t>{small(4)});
    // The server's ask crosses the card on the way; then it plays the card it received.
    game(SUB_S_OUT_CARD_NOTIFY, CMD_S_OutCardNotify{1, chairOf(VIEW_SEAT_ME)}.encode());
    outCard(VIEW_SEAT_ME, small(4));
    ASSERT_TRUE(caughtUp());
    EXPECT_EQ(record().cbWaitOutCard, 0);
    EXPECT_EQ(record().nCardCount[VIEW_SEAT_ME], 20);
    EXPECT_EQ(cards().columns().cardCount(), 20);
    EXPECT_NE(cards().columns().findCard(small(4)), NO_SLOT) << "the other small four stays in the hand";
    EXPECT_FALSE(cards().getIsMyTurn());
}

TEST_F(TableDecisions, AutoPlayLeavesATurnTheServerHasAlreadyPlayed)
{
    dealTo(ordinaryHand());
    ASSERT_NO_FATAL_FAILURE(runOutTwice());
    ASSERT_TRUE(tableView().isAutoPlay());
    gameRequests();

    // The server's own time ran out first: its play arrives before the turn is shown.
    game(SUB_S_OUT_CARD_NOTIFY, CMD_S_OutCardNotify{1, chairOf(VIEW_SEAT_ME)}.encode());
    outCard(VIEW_SEAT_ME, small(5));
    ASSERT_TRUE(caughtUp());
    EXPECT_TRUE(playedCards().empty());
    EXPECT_EQ(cards().columns().cardCount(), record().nCardCount[VIEW_SEAT_ME]);
    EXPECT_EQ(cards().columns().findCard(small(5)), NO_SLOT);
    tableView().onTimerOver();
    EXPECT_TRUE(playedCards().empty());
}

TEST_F(TableDecisions, TheLockGoneWithTheHandIsNeverShownAgain)
{
    dealTo(ordinaryHand());
    myTurn();
    tableView().onTimerOver();
    CMD_S_GameEnd end;
    end.wWinUser = chairOf(VIEW_SEAT_RIGHT);
    end.cbHuCard = big(10);
    game(SUB_S_GAME_END, end.encode());
    ASSERT_TRUE(stepFor(8, [&] { return tableView().tableState() == SceneView::kStateSettling; }));
    EXPECT_EQ(tableView().trusteeLayer(), nullptr);
    EXPECT_FALSE(timer().isVisible());

    // Two timers out after the end, and a message after them: no lock, no auto-play.
    offerToMe(small(2), OPERATE_PENG);
    ASSERT_TRUE(caughtUp());
    tableView().onTimerOver();
    EXPECT_EQ(tableView().timeouts(), 2);
    turnOf(VIEW_SEAT_LEFT);
    EXPECT_FALSE(tableView().isAutoPlay());
    EXPECT_EQ(tableView().trusteeLayer(), nullptr);
}

TEST_F(TableDecisions, ADrawnHandTakesTheLockDown)
{
    dealTo(ordinaryHand());
    ASSERT_NO_FATAL_FAILURE(runOutTwice());
    ASSERT_TRUE(tableView().trusteeLayer()->isVisible());
    game(SUB_S_GAME_END, CMD_S_GameEnd{}.encode());
    EXPECT_FALSE(tableView().trusteeLayer()->isVisible());
}

}  // namespace
}  // namespace tovtest
