// The table's root view with the real views under it, fed the game's messages the way the game
// server's packets reach it: the deal and the first card, the turn timers and auto-play, the
// play-line hints, the seat list, the connection-lost prompt, the back key, leaving for the
// lobby and the next hand's table.

#include <gtest/gtest.h>

#include "core/Notifications.h"
#include "core/Payloads.h"
#include "core/StoredSettings.h"
#include "engine/NotificationCenter.h"
#include "engine/Transition.h"
#include "tests/tov/SceneViewFixture.h"
#include "tov/LevelChange.h"
#include "tov/TableMessages.h"
#include "tov/TimerView.h"

namespace tovtest {
namespace {

using namespace protocol;

// Drives a table's root view through game messages, key presses and direct calls, then checks what
// the player sees, what the record holds and which requests reach the far end. A fresh table with
// seated players is opened before each test, and game time moves forward through the fixture's
// step helpers. A message can change the record at once while its animation waits in the action
// queue, so many checks come in two rounds: right after the message, and again once the view has
// settled. Scene changes show up after a further step, and requests are read from a loopback peer
// that the test must connect first.
class TableView : public SceneViewTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first: it registers the assets and installs the screens and the
        // view that the table opened below is built with.
        SceneViewTest::SetUp();
        seatPlayers();
        openTable();
    }

    // The result of the lookup is used unchecked, so the tag must belong to a child the view
    // already has; hidden hints stay children and are merely invisible.
    bool hintShown(int tag) { return tableView().getChildByTag(tag)->isVisible(); }
    // Takes up to 16 waiting packets from the peer and keeps their sub command numbers. Reading
    // uses the packets up, so a call whose result is dropped clears earlier requests and lets the
    // next check see new ones alone. The main command is lost here; a test that needs it reads the
    // packets itself.
    std::vector<uint16_t> requestsAt(nettest::Peer& peer, int waitMilliseconds = 300)
    {
        std::vector<uint16_t> subs;
        for (const wire::PeerPacket& packet : peer.receive(16, waitMilliseconds))
            subs.push_back(packet.command.wSubCmdID);
        return subs;
    }
    // Order and repeats don't matter: one matching number is enough, so this can't show that a
    // request went out exactly once.
    static bool holds(const std::vector<uint16_t>& subs, uint16_t sub)
    {
        return std::find(subs.begin(), subs.end(), sub) != subs.end();
    }
};

TEST_F(TableView, TheDealShowsTheHandCardByCardAndAFirstCardWaitsForItsEnd)
{
    auto peer = connectGame();
    ASSERT_TRUE(peer->valid());
    deal(ordinaryHand(), VIEW_SEAT_ME, big(9));
    EXPECT_EQ(tableView().tableState(), SceneView::kStatePlaying);
    // The pile fades for 0.8 s, then a card every 0.05 s.
    stepSeconds(0.8);
    // A step is 1/30 s, so a card every 0.05 s takes one and a half steps and the third is due
    // after about five. The limit of 0.2 s allows six, and the condition is tested before every
    // step, so the count is caught at 3.
    ASSERT_TRUE(stepFor(0.2, [&] { return tableView().dealt() == 3; }));
    EXPECT_EQ(cards().columns().cardCount(), 3);
    EXPECT_FALSE(tableView().isDealFinished());

    // The first card arrives during the deal: it waits, though the record has it already.
    game(SUB_S_DEAL_FIRST_CARD, CMD_S_DealFirstCard{1}.encode());
    // The 20 dealt cards and the banker's first card: the record is ahead of the view, which has
    // shown 3.
    EXPECT_EQ(record().nCardCount[VIEW_SEAT_ME], 21);
    EXPECT_TRUE(tableView().isFirstCardWaiting());
    // Half a second is 15 steps, about ten more cards on top of the three, so the deal is still
    // well short of 20.
    stepSeconds(0.5);
    EXPECT_LT(cards().columns().cardCount(), 20);
    EXPECT_EQ(actions().queuedCount(), 0u);
    // No item may be running at all, so the pointer is tested first; an item of another kind would
    // be no failure.
    EXPECT_FALSE(actions().runningItem() && actions().runningItem()->nKind == LM_FIRST_CARD);

    ASSERT_TRUE(stepFor(1, [&] { return tableView().isDealFinished(); }));
    // The counter of dealt cards goes back to 0 at the end, so it can't tell a finished deal from
    // one not begun; isDealFinished does that.
    EXPECT_EQ(tableView().dealt(), 0);
    EXPECT_FALSE(tableView().isFirstCardWaiting());
    EXPECT_TRUE(holds(requestsAt(*peer), SUB_C_DEAL_OVER));
    // The whole hand as the record holds it, the first card among it.
    EXPECT_EQ(cards().columns().cardCount(), 21);

    // The first card's animation, then the player's turn with the beginner's hints.
    EXPECT_FALSE(cards().getIsMyTurn());
    // Both conditions are needed: the queue can be empty for a moment before the turn is opened.
    ASSERT_TRUE(stepFor(5, [&] { return settled() && cards().getIsMyTurn(); }));
    EXPECT_TRUE(hintShown(SceneView::kSlidePastLineHintTag));
    EXPECT_TRUE(hintShown(SceneView::kPlayLineTag));
    EXPECT_FALSE(hintShown(SceneView::kPleaseSlideHintTag));
}

TEST_F(TableView, AnAskForTheFirstCardDuringTheDealKeepsItsTimerOnceTheDealHasEnded)
{
    // A server that asks at once: the banker's first card and the ask for it both arrive while
    // the hand is still being dealt.
    deal(ordinaryHand(), VIEW_SEAT_ME, big(9));
    // Past the 0.8 s fade but only about two cards into the deal, so the three messages below all
    // arrive while it runs.
    stepSeconds(0.9);
    ASSERT_FALSE(tableView().isDealFinished());
    game(SUB_S_DEAL_FIRST_CARD, CMD_S_DealFirstCard{1}.encode());
    game(SUB_S_PREFETCH, {});
    game(SUB_S_OUT_CARD_NOTIFY, CMD_S_OutCardNotify{1, chairOf(VIEW_SEAT_ME)}.encode());
    ASSERT_TRUE(stepFor(5, [&] { return tableView().isDealFinished() && settled(); }));

    TimerView& timer = *tableView().timerView();
    EXPECT_TRUE(cards().getIsMyTurn());
    EXPECT_TRUE(timer.isVisible());
    EXPECT_TRUE(timer.isCounting());
    // The seat alone would not tell the two timers apart, as the first card and the ask both
    // belong to the player; the length checked below does, 20 against 30.
    EXPECT_EQ(timer.seat(), VIEW_SEAT_ME);
    // The ask's own timer, counting since the ask (the first card's ran 30 s).
    EXPECT_EQ(tableView().turnTimerSeconds(), 20);
    // The wait above is capped at 5 s of game time, so a 20 s timer running since the ask should
    // have more than 15 left. A timer started at the wrong length would already fail the check
    // before this one.
    EXPECT_GT(timer.count(), 15u);

    // A card turned from the stock still ends the timed turn.
    sendCard(VIEW_SEAT_RIGHT, big(10));
    ASSERT_TRUE(stepFor(3, [&] { return settled(); }));
    EXPECT_FALSE(timer.isVisible());
}

TEST_F(TableView, ABankersFirstCardThatWaitedForTheDealStaysHisWhenPlayHasMovedOn)
{
    // The banker on the right takes his first card, plays it and the next card is turned up for
    // the player, who is offered it: all while the hand is still being dealt.
    deal(ordinaryHand(), VIEW_SEAT_RIGHT, big(9));
    stepSeconds(0.9);
    ASSERT_FALSE(tableView().isDealFinished());
    game(SUB_S_DEAL_FIRST_CARD, CMD_S_DealFirstCard{1}.encode());
    game(SUB_S_OUT_CARD_NOTIFY, CMD_S_OutCardNotify{1, chairOf(VIEW_SEAT_RIGHT)}.encode());
    outCard(VIEW_SEAT_RIGHT, big(9));
    sendCard(VIEW_SEAT_ME, small(1));
    // The offer is for small(1), the very card just turned up, so the last thing the server asked
    // of the player is an answer and not a card.
    game(SUB_S_OPERATE_NOTIFY, CMD_S_OperateNotify{chairOf(VIEW_SEAT_ME), small(1), OPERATE_PENG}.encode());
    // Several animations have piled up behind the deal, hence a longer limit than in the other
    // tests.
    ASSERT_TRUE(stepFor(8, [&] { return tableView().isDealFinished() && settled(); }));

    // The server waits for his answer to the offer: no turn to play a card opened for him, and
    // his hand lost nothing.
    EXPECT_FALSE(cards().getIsMyTurn());
    EXPECT_EQ(record().cbWaitOutCard, 0);
    // Still 20: the banker's extra card belongs to the right seat, so the player's hand neither
    // grows to 21 nor gives up a card.
    EXPECT_EQ(cards().columns().cardCount(), 20);
    EXPECT_EQ(record().nCardCount[VIEW_SEAT_ME], 20);
}

TEST_F(TableView, ADealStartedAgainDealsTheWholeHandAfresh)
{
    deal(ordinaryHand(), VIEW_SEAT_RIGHT, big(9));
    // Stops with five cards out, so a second deal that kept the old progress would end with a
    // wrong count, such as 25, in place of 20.
    ASSERT_TRUE(stepFor(2, [&] { return tableView().dealt() == 5; }));
    deal(ordinaryHand(), VIEW_SEAT_RIGHT, big(9));
    ASSERT_TRUE(stepFor(3, [&] { return tableView().isDealFinished(); }));
    EXPECT_EQ(cards().columns().cardCount(), 20);
}

TEST_F(TableView, TheFirstTurnTimerOfATableRunsThirtySecondsAndEveryLaterOneTwenty)
{
    dealAndShow(ordinaryHand(), VIEW_SEAT_RIGHT, big(9));
    // The same message is sent three times, with no operation on offer, so the differing lengths
    // come from the table's own memory of having run a timer: 30 on the first pass, then 20 and
    // 20.
    for (const int expected : {30, 20, 20}) {
        game(SUB_S_OPERATE_NOTIFY, CMD_S_OperateNotify{chairOf(VIEW_SEAT_RIGHT), 0, 0}.encode());
        ASSERT_TRUE(stepFor(2, [&] { return settled(); }));
        // The record's countdown stays at 15 throughout and is not the length the view's timer
        // runs.
        EXPECT_EQ(record().nCountdown, 15);
        EXPECT_EQ(tableView().turnTimerSeconds(), expected);
    }
}

TEST_F(TableView, TwoTimersRunOutInARowStartAutoPlayAtTheNextMessage)
{
    auto peer = connectGame();
    dealAndShow(ordinaryHand(), VIEW_SEAT_RIGHT, big(9));
    // Clears what the deal has sent, so that the requests checked below come from the time-outs.
    requestsAt(*peer);
    myTurn();
    ASSERT_TRUE(cards().getIsMyTurn());

    // The first time out plays a card for the player, but auto-play waits.
    tableView().onTimerOver();
    EXPECT_EQ(tableView().timeouts(), 1);
    EXPECT_FALSE(cards().getIsMyTurn());
    EXPECT_TRUE(holds(requestsAt(*peer), SUB_C_OUT_CARD));
    outCard(VIEW_SEAT_RIGHT, small(4));
    // One time-out followed by a message is not enough: the count stands at 1 and auto-play needs
    // 2.
    EXPECT_FALSE(tableView().isAutoPlay());

    // The second: an offer he does not answer.
    game(SUB_S_OPERATE_NOTIFY, CMD_S_OperateNotify{chairOf(VIEW_SEAT_ME), small(4), OPERATE_PENG}.encode());
    ASSERT_TRUE(stepFor(3, [&] { return settled(); }));
    EXPECT_TRUE(tableView().isBoxOpened());
    tableView().onTimerOver();
    EXPECT_EQ(tableView().timeouts(), 2);
    EXPECT_TRUE(holds(requestsAt(*peer), SUB_C_OPERATE_CARD));
    // The count has reached 2, yet the switch is made when a view message is handled, not inside
    // the expiry itself.
    EXPECT_FALSE(tableView().isAutoPlay());

    // The next view message starts auto-play, and his turns play by themselves.
    sendCard(VIEW_SEAT_LEFT, small(8));
    EXPECT_TRUE(tableView().isAutoPlay());
    // Starting auto-play uses up the count, so after it is cancelled two new time-outs are needed.
    EXPECT_EQ(tableView().timeouts(), 0);
    requestsAt(*peer);
    myTurn();
    // The turn has opened and closed again by the time the queue is empty, since auto-play has
    // already sent a card.
    EXPECT_FALSE(cards().getIsMyTurn());
    EXPECT_TRUE(holds(requestsAt(*peer), SUB_C_OUT_CARD));
    // An offer in auto-play is passed at once.
    game(SUB_S_OPERATE_NOTIFY, CMD_S_OperateNotify{chairOf(VIEW_SEAT_ME), small(8), OPERATE_PENG}.encode());
    ASSERT_TRUE(stepFor(3, [&] { return settled(); }));
    EXPECT_TRUE(holds(requestsAt(*peer), SUB_C_OPERATE_CARD));
    EXPECT_FALSE(tableView().isBoxOpened());

    tableView().cannelAuto();
    EXPECT_FALSE(tableView().isAutoPlay());
}

TEST_F(TableView, ATimerRunningOutOnAnotherPlayersTurnCountsNothing)
{
    dealAndShow(ordinaryHand(), VIEW_SEAT_RIGHT, big(9));
    // The right seat is banker and the player has been asked for nothing, so the expiry is not his
    // to answer for.
    tableView().onTimerOver();
    EXPECT_EQ(tableView().timeouts(), 0);
}

TEST_F(TableView, ACardTheServerPlaysForThePlayerEndsHisTurnAtOnce)
{
    auto peer = connectGame();
    dealAndShow(ordinaryHand(), VIEW_SEAT_RIGHT, big(9));
    myTurn();
    ASSERT_TRUE(cards().getIsMyTurn());
    // His time ran out on the server: the card it played for him arrives.
    outCard(VIEW_SEAT_ME, small(3));
    // Checked before any step: the message itself closes the turn, without waiting for the card's
    // animation. Otherwise he could still play a second card meanwhile.
    EXPECT_FALSE(cards().getIsMyTurn());
    ASSERT_TRUE(stepFor(3, [&] { return settled(); }));
    // Checked again after the animation, which must not open the turn anew.
    EXPECT_FALSE(cards().getIsMyTurn());
    EXPECT_EQ(cards().columns().cardCount(), 19);
    EXPECT_EQ(cards().columns().findCard(small(3)), NO_SLOT);
}

TEST_F(TableView, TheHandViewsDragNotificationsShowAndHideThePlayLineHints)
{
    struct Case {
        const char* notice;
        bool shown;
        std::vector<int> tags;
    };
    // The rows come in pairs, show then hide, and their order matters: a hide row proves something
    // because the row before it left the same items visible. The finger belongs to both pairs.
    const Case cases[] = {
        {notice::MSG_UI_OUT_CARD_DIS,
         true,
         {SceneView::kSlidePastLineHintTag, SceneView::kFingerTag, SceneView::kPlayLineTag}},
        {notice::MSG_UI_OUT_CARD,
         false,
         {SceneView::kSlidePastLineHintTag, SceneView::kFingerTag, SceneView::kPlayLineTag}},
        {notice::MSG_UI_OUT_CARDS_DIS, true, {SceneView::kPleaseSlideHintTag, SceneView::kFingerTag}},
        {notice::MSG_UI_OUT_CARDS, false, {SceneView::kPleaseSlideHintTag, SceneView::kFingerTag}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        // The notification is handled within the call, so visibility can be read without a step.
        engine::NotificationCenter::instance().postNotification(c.notice);
        for (int tag : c.tags) EXPECT_EQ(hintShown(tag), c.shown) << tag;
    }
}

TEST_F(TableView, PastTwoHandsThePlayerIsOnlyAskedToSlide)
{
    // Must be stored before the table opens. At 3 the hand is past the two beginner hands, so the
    // slide request and finger replace the play-line hints seen in the first test.
    stored_settings::setGuestGameCount(3);
    // A new table reads the count its predecessors stored.
    openTable();
    EXPECT_TRUE(HintCounter::isPastBeginnerHands());
    dealAndShow(ordinaryHand(), VIEW_SEAT_ME, big(9));
    game(SUB_S_DEAL_FIRST_CARD, CMD_S_DealFirstCard{1}.encode());
    ASSERT_TRUE(stepFor(5, [&] { return settled() && cards().getIsMyTurn(); }));
    EXPECT_TRUE(hintShown(SceneView::kPleaseSlideHintTag));
    EXPECT_TRUE(hintShown(SceneView::kFingerTag));
    EXPECT_FALSE(hintShown(SceneView::kSlidePastLineHintTag));
    EXPECT_FALSE(hintShown(SceneView::kPlayLineTag));
}

TEST_F(TableView, AHandEditedCountStartsTheHintsFromNothing)
{
    stored_settings::setGuestGameCount(-5);
    openTable();
    EXPECT_EQ(HintCounter::value(), 0);
    // Counting goes on from the corrected 0, giving 1; from the stored -5 it would have given -4.
    HintCounter::countFinishedHand();
    EXPECT_EQ(stored_settings::guestGameCount(), 1);
}

TEST_F(TableView, AHandThatEndsCountsForTheHints)
{
    stored_settings::setGuestGameCount(0);
    openTable();
    dealAndShow(ordinaryHand(), VIEW_SEAT_RIGHT, big(9));
    CMD_S_GameEnd end;
    game(SUB_S_GAME_END, end.encode());
    // Stored while the end message is handled, with no step between, so the count doesn't depend
    // on the settlement being shown.
    EXPECT_EQ(stored_settings::guestGameCount(), 1);
    openTable();
    EXPECT_EQ(HintCounter::value(), 1);
}

TEST_F(TableView, EverySeatedUpdateOfAnotherPlayerListsHimAndEveryLeaveTakesOneEntry)
{
    const tagUserData right = user(kRightUser, chairOf(VIEW_SEAT_RIGHT), 2, "right");
    // Starts from an empty list, so the entries counted below come from these calls and not from
    // the seating in the set-up.
    record().UserIdList.clear();
    tableView().SetUserState(5, VIEW_SEAT_RIGHT, "tx_girl2.png", right, kRightUser);
    tableView().SetUserState(5, VIEW_SEAT_RIGHT, "tx_girl2.png", right, kRightUser);
    // The list keeps duplicates: two updates with status 5 make two entries, and the one with
    // status 1 below removes a single entry, leaving one.
    EXPECT_EQ(record().UserIdList, (std::vector<uint32_t>{kRightUser, kRightUser}));
    tableView().SetUserState(1, VIEW_SEAT_RIGHT, "tx_girl2.png", right, kRightUser);
    EXPECT_EQ(record().UserIdList, std::vector<uint32_t>{kRightUser});
    // The local player's own panel, unknown statuses and seats change nothing.
    tableView().SetUserState(5, VIEW_SEAT_ME, "tx_boy2.png", right, 0);
    tableView().SetUserState(9, VIEW_SEAT_LEFT, "tx_boy2.png", right, kLeftUser);
    tableView().SetUserState(5, 7, "tx_boy2.png", right, kLeftUser);
    EXPECT_EQ(record().UserIdList, std::vector<uint32_t>{kRightUser});
}

TEST_F(TableView, ALostConnectionShowsOnePromptAndStopsThePlayerUpdates)
{
    dealAndShow(ordinaryHand(), VIEW_SEAT_RIGHT, big(9));
    table().sendViewMessage(LM_NET_ERROR);
    table().sendViewMessage(LM_NET_ERROR);
    EXPECT_FALSE(dispatch().gameStatus());
    PromptBox* prompt = promptOf(tableView(), SceneView::kConnectionPromptTag);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->promptType(), PromptBox::kGameConnectionLost);
    int prompts = 0;
    // A lookup by tag yields one child even if there were two, so the children are counted by
    // type; each comparison adds 0 or 1.
    for (engine::Node* child : tableView().getChildren()) prompts += dynamic_cast<PromptBox*>(child) != nullptr;
    EXPECT_EQ(prompts, 1);
}

TEST_F(TableView, TheBackKeyDuringAHandAsksOnceAndConfirmingLeavesForTheLobby)
{
    auto peer = connectGame();
    dealAndShow(ordinaryHand(), VIEW_SEAT_RIGHT, big(9));
    pressBack();
    engine::Node* prompt = tableView().leavePrompt();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(dynamic_cast<PromptBox*>(prompt)->promptType(), PromptBox::kLeaveGame);
    pressBack();
    // The same pointer as before: a second press neither replaces the open prompt nor closes it.
    EXPECT_EQ(tableView().leavePrompt(), prompt);
    // The leave button of the top bar opens no second one either.
    tableView().LeaveGame();
    EXPECT_EQ(tableView().leavePrompt(), prompt);

    // Stands for a press of the confirm button; the connection is closed within the call, while
    // the lobby takes the following step to become the running scene.
    static_cast<PromptBox*>(prompt)->allUpdate(nullptr);
    EXPECT_FALSE(dispatch().gameSock().isConectServer());
    step();
    EXPECT_NE(runningScreen<HallLayer>(), nullptr);
    EXPECT_EQ(runningScreen<HallLayer>()->getFromSource(), 0);
}

TEST_F(TableView, DecliningTheLeavePromptStaysAndTheBackKeyAsksAgain)
{
    auto peer = connectGame();
    dealAndShow(ordinaryHand(), VIEW_SEAT_RIGHT, big(9));
    pressBack();
    ASSERT_NE(tableView().leavePrompt(), nullptr);
    static_cast<PromptBox*>(tableView().leavePrompt())->rejectUpdate(nullptr);
    // Declining clears the view's pointer to the prompt at once; if it remained set, the next back
    // key would find a prompt already open and ask nothing.
    EXPECT_EQ(tableView().leavePrompt(), nullptr);
    step();
    EXPECT_EQ(engine::Director::instance().getRunningScene(), &table());
    EXPECT_TRUE(dispatch().gameSock().isConectServer());
    pressBack();
    EXPECT_NE(tableView().leavePrompt(), nullptr);
}

TEST_F(TableView, TheBackKeyOutsideAHandLeavesAtOnceAndClosesBothConnections)
{
    auto peer = connectGame();
    // The watch has to be in place before the key is pressed, because the notification is posted
    // during the press.
    m_notices.watch(notice::MSG_UI_ANS_SIGOUT);
    // A poor player goes back with the level hint.
    g_GlobalUnits.getGolbalUserData()->lGold = -1;
    pressBack();
    EXPECT_EQ(m_notices.count(notice::MSG_UI_ANS_SIGOUT), 1);
    // No hand has been dealt, so there is nothing to confirm and no prompt is made.
    EXPECT_EQ(tableView().leavePrompt(), nullptr);
    EXPECT_FALSE(dispatch().gameSock().isConectServer());
    EXPECT_FALSE(dispatch().loginSock().isConectServer());
    step();
    ASSERT_NE(runningScreen<HallLayer>(), nullptr);
    // With gold at -1 the lobby opens with source 1; leaving through the prompt in the earlier
    // test gave 0.
    EXPECT_EQ(runningScreen<HallLayer>()->getFromSource(), 1);
}

TEST_F(TableView, TheNextHandIsANewTableThatAsksTheServerForIt)
{
    auto peer = connectGame();
    dealAndShow(ordinaryHand(), VIEW_SEAT_RIGHT, big(9));
    requestsAt(*peer);
    SceneView& outgoing = tableView();
    outgoing.ResetScence();
    // The new table takes over the messages inside the call, before it is on screen, so nothing
    // sent in between goes to the old one.
    SceneControl* next = SceneControl::listeningTable();
    ASSERT_NE(next, &table());
    ASSERT_NE(next, nullptr);
    // Asks for up to two packets so that a second request would be noticed; the deal's own were
    // cleared above.
    const std::vector<wire::PeerPacket> requests = peer->receive(2, 300);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].command.wMainCmdID, MDM_GF_FRAME);
    EXPECT_EQ(requests[0].command.wSubCmdID, SUB_GF_NEXT_HAND);

    // During the transition the outgoing table hears nothing and starts nothing.
    step();
    auto* transition = dynamic_cast<engine::TransitionScene*>(engine::Director::instance().getRunningScene());
    ASSERT_NE(transition, nullptr);
    EXPECT_NEAR(transition->getDuration(), 0.8f, 1e-6f);
    engine::NotificationCenter::instance().postNotification(notice::MSG_UI_OUT_CARD_DIS);
    EXPECT_FALSE(outgoing.getChildByTag(SceneView::kPlayLineTag)->isVisible());
    // Repeating the request for a new hand, by either method or the back key, must leave the new
    // table, the prompt and the connection as they are, and send nothing more.
    outgoing.ResetScence();
    outgoing.createANewGame();
    pressBack();
    EXPECT_EQ(SceneControl::listeningTable(), next);
    EXPECT_EQ(outgoing.leavePrompt(), nullptr);
    EXPECT_TRUE(dispatch().gameSock().isConectServer());
    EXPECT_TRUE(peer->receive(1, 100).empty());

    // One second outlasts the 0.8 s transition, after which the new table itself is the running
    // scene.
    stepSeconds(1);
    EXPECT_EQ(engine::Director::instance().getRunningScene(), next);
}

TEST_F(TableView, TheNextHandFromASettlementThatEndedGoesToTheLobby)
{
    auto peer = connectGame();
    // A source of 1 turns the call for a next hand into leaving: the value is set back to 0, the
    // connection closed and the lobby shown.
    tableView().setsourceScene(1);
    tableView().ResetScence();
    EXPECT_EQ(tableView().getsourceScene(), 0);
    EXPECT_FALSE(dispatch().gameSock().isConectServer());
    step();
    EXPECT_NE(runningScreen<HallLayer>(), nullptr);
}

TEST_F(TableView, ANextHandWithTheConnectionDownShowsItsPromptOnTheNewTable)
{
    dealAndShow(ordinaryHand(), VIEW_SEAT_RIGHT, big(9));
    tableView().ResetScence();
    stepSeconds(1);
    // While a transition still ran, this cast would give null, so it also confirms that the new
    // table has arrived.
    auto* next = dynamic_cast<SceneControl*>(engine::Director::instance().getRunningScene());
    ASSERT_NE(next, nullptr);
    auto* view = static_cast<SceneView*>(next->getSceneView());
    ASSERT_NE(promptOf(*view, SceneView::kConnectionPromptTag), nullptr);
}

TEST_F(TableView, ADrawnHandBuildsTheNextTableAfterItsBanner)
{
    auto peer = connectGame();
    dealAndShow(ordinaryHand(), VIEW_SEAT_RIGHT, big(9));
    // Left without a winner, which makes the hand a drawn one; the settlement test further down
    // names a winner.
    CMD_S_GameEnd end;
    game(SUB_S_GAME_END, end.encode());
    SceneControl* before = &table();
    // Nobody asks for the next hand here: the table goes on by itself once the banner is over.
    ASSERT_TRUE(stepFor(5, [&] { return SceneControl::listeningTable() != before; }));
    stepSeconds(1);
    EXPECT_EQ(engine::Director::instance().getRunningScene(), SceneControl::listeningTable());
}

TEST_F(TableView, APromotionAfterADrawnHandShowsTheLevelChangeWhoseCloseGoesOn)
{
    auto peer = connectGame();
    dealAndShow(ordinaryHand(), VIEW_SEAT_RIGHT, big(9));
    // Has to be set before the end message, whose handling creates the level change.
    g_GlobalUnits.m_nLevelNoticeKind = 6;
    CMD_S_GameEnd end;
    game(SUB_S_GAME_END, end.encode());
    LevelChange* levelChange = tableView().getLevelChangeView();
    ASSERT_NE(levelChange, nullptr);
    EXPECT_TRUE(levelChange->getHuangOver());
    ASSERT_TRUE(stepFor(5, [&] { return levelChange->isVisible(); }));
    EXPECT_EQ(levelChange->target(), LevelChange::TARGET_PROMOTION);
    // The promotion holds the next hand back: the old table keeps listening until the level change
    // is closed.
    EXPECT_EQ(SceneControl::listeningTable(), &table());

    levelChange->closeMe(nullptr);
    EXPECT_NE(SceneControl::listeningTable(), &table());
    EXPECT_FALSE(levelChange->isVisible());
}

TEST_F(TableView, TheBackKeyAfterTheSettlementsLevelChangeOnlyHidesIt)
{
    dealAndShow(ordinaryHand(), VIEW_SEAT_RIGHT, big(9));
    g_GlobalUnits.m_nLevelNoticeKind = 6;
    tableView().showLevelChange();
    tableView().setBackKeyMode(SceneView::kBackKeyLevelChange);
    CMD_S_GameEnd end;
    // A named winner leads to a settlement and not to the drawn hand's automatic next table.
    end.wWinUser = chairOf(VIEW_SEAT_RIGHT);
    game(SUB_S_GAME_END, end.encode());
    ASSERT_TRUE(stepFor(5, [&] { return tableView().tableState() == SceneView::kStateSettling; }));
    ASSERT_TRUE(tableView().getLevelChangeView()->isVisible());
    // What a settled table does with the back key: no prompt, no lobby.
    tableView().keyBackClicked();
    EXPECT_FALSE(tableView().getLevelChangeView()->isVisible());
    EXPECT_EQ(tableView().getBackKeyMode(), SceneView::kBackKeyTable);
    // A scene change would take effect in this step, so the check after it shows that none was
    // requested.
    step();
    EXPECT_EQ(engine::Director::instance().getRunningScene(), &table());
}

}  // namespace
}  // namespace tovtest
