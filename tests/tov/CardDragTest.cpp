// Dragging cards of the hand with injected touches: every way of rearranging the columns, a
// release above the play line that plays the card, and the releases that must play nothing
// and leave the hand as it was: below the line, out of turn, outside the window, with a second
// finger, after the hand changed under the finger.

#include "core/Notifications.h"
#include "core/Payloads.h"
#include "tests/session/SessionFixture.h"
#include "tests/tov/CardViewFixture.h"
#include "tov/TableMessages.h"

namespace cardtest {
namespace {

using Columns = std::vector<Cards>;

// The line lies at y = 249.6 in design points, y growing upward, so the releases at 230 in these
// tests fall below it and those at 300 or 330 above it.
constexpr float kPlayLineY = 0.52f * 480;
constexpr char kShuffle[] = "talk7.mp3";

// A hand of [s1 s2 s3] [s7 s7 b7] [s4 s5] [b6] [b10]: a full column, a pair completed, a column
// of two and two singles.
class CardDrag : public CardViewTest {
protected:
    // Each test addresses cards by column and row, so the layout is asserted here. If sorting
    // arranged the hand otherwise, the fatal failure keeps the test body from running on the wrong
    // slots.
    void SetUp() override
    {
        CardViewTest::SetUp();
        holdHand({small(1), small(2), small(3), small(7), small(7), big(7), small(4), small(5), big(6), big(10)});
        ASSERT_EQ(shownColumns(), kStart);
    }

    // The drag is over: no drag card, every card at full opacity, the hand showing its columns.
    void expectSettled()
    {
        // Four frames are enough for a card let go to fly back and its drag sprite to go. The
        // count of ten below ties this helper to the starting hand, and it holds after a drag that
        // plays only because the card stays until the play is shown.
        stepFrames(4);
        EXPECT_EQ(view->dragCard(), nullptr);
        for (int slot = 0; slot < HAND_SLOTS; ++slot)
            if (view->columns().cardAt(slot)) EXPECT_EQ(view->slotSprite(slot)->getOpacity(), 255) << slot;
        EXPECT_EQ(view->columns().cardCount(), 10);
    }

    // Columns run left to right and the cards in each from the bottom up, so slotIndex(2, 1) is
    // the small five and slotIndex(3, 0) the big six.
    const Columns kStart = {
        {small(1), small(2), small(3)}, {small(7), small(7), big(7)}, {small(4), small(5)}, {big(6)}, {big(10)}};
    sessiontest::Notices notices;
};

TEST_F(CardDrag, PickingDimsTheCardAndAFollowingCopyTracksTheFinger)
{
    const engine::Vec2 from = slotFace(slotIndex(2, 1));
    touchBegan(from);
    ASSERT_NE(view->dragCard(), nullptr);
    EXPECT_EQ(view->slotSprite(slotIndex(2, 1))->getOpacity(), 100);
    EXPECT_EQ(view->dragCard()->getZOrder(), CardView::kDragCardZOrder);
    // The slot picked holds the small five, so the copy under the finger must show that card's
    // face.
    EXPECT_TRUE(view->dragCard()->isFrameDisplayed(spriteFrameNamed("ui_zipx5.png")));
    touchMoved({400, 200});
    EXPECT_EQ(view->dragCard()->getPosition(), engine::Vec2(400, 200));
    touchEnded({400, 200});
    EXPECT_EQ(shownColumns(), kStart);
    expectSettled();
}

TEST_F(CardDrag, RearrangingInEveryWay)
{
    // Columns close up when their last card leaves: in the second case the big ten leaves column 4
    // for column 2, where the small five moves up a row, and four columns remain. In the first
    // case column 0 is full, so the small two goes to the place the big six came from.
    const struct {
        const char* name;
        int slot;
        // Where the card is let go: a slot's face, or beside the hand.
        int ontoSlot;
        // Read only when ontoSlot is NO_SLOT; the height is then fixed at 110, below the play
        // line.
        float x;
        Columns expected;
    } cases[] = {
        {"onto a card of a full column: the two change places",
         slotIndex(3, 0),
         slotIndex(0, 1),
         0,
         {{small(1), big(6), small(3)}, {small(7), small(7), big(7)}, {small(4), small(5)}, {small(2)}, {big(10)}}},
        {"onto a card of a short column: pushed in under it",
         slotIndex(4, 0),
         slotIndex(2, 1),
         0,
         {{small(1), small(2), small(3)}, {small(7), small(7), big(7)}, {small(4), big(10), small(5)}, {big(6)}}},
        {"onto the empty top of a short column",
         slotIndex(0, 0),
         slotIndex(2, 2),
         0,
         {{small(2), small(3)}, {small(7), small(7), big(7)}, {small(4), small(5), small(1)}, {big(6)}, {big(10)}}},
        {"right of the hand: a new last column",
         slotIndex(2, 0),
         NO_SLOT,
         800,
         {{small(1), small(2), small(3)}, {small(7), small(7), big(7)}, {small(5)}, {big(6)}, {big(10)}, {small(4)}}},
        {"left of the hand: a new first column",
         slotIndex(1, 2),
         NO_SLOT,
         40,
         {{big(7)}, {small(1), small(2), small(3)}, {small(7), small(7)}, {small(4), small(5)}, {big(6)}, {big(10)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left the hand rearranged, so it is dealt anew for the slot numbers to
        // be right again.
        holdHand({small(1), small(2), small(3), small(7), small(7), big(7), small(4), small(5), big(6), big(10)});
        // Each case expects exactly one shuffle sound, so those of earlier cases must not be
        // counted.
        engine::AudioEngine::instance().clearRecord();
        const engine::Vec2 to = c.ontoSlot == NO_SLOT ? engine::Vec2(c.x, 110) : slotFace(c.ontoSlot);
        drag(c.slot, to);
        EXPECT_EQ(shownColumns(), c.expected);
        EXPECT_EQ(effectsPlayed(kShuffle), 1u);
        expectSettled();
        EXPECT_TRUE(table->logicMessages.empty());
    }
}

TEST_F(CardDrag, AReleaseOnNothingSendsTheCardBack)
{
    const int slot = slotIndex(2, 0);
    // Taken before the drag, to compare with where the slot's own sprite stands once the card is
    // back.
    const engine::Vec2 origin = slotCentre(slot);
    // Between two columns, below the line.
    const float gap = (view->slotSprite(slotIndex(0, 0))->getBoundingBox().getMaxX() +
                       view->slotSprite(slotIndex(1, 0))->getBoundingBox().getMinX()) /
        2;
    drag(slot, {gap, 230});
    // The release does not remove the drag card at once: it flies home, having left the release
    // point after one frame and being gone after four.
    ASSERT_NE(view->dragCard(), nullptr);
    stepFrames(1);
    EXPECT_NE(view->dragCard()->getPosition(), engine::Vec2(gap, 230));
    stepFrames(3);
    EXPECT_EQ(view->dragCard(), nullptr);
    EXPECT_EQ(view->slotSprite(slot)->getPosition(), origin);
    EXPECT_EQ(shownColumns(), kStart);
    EXPECT_EQ(effectsPlayed(kShuffle), 0u);
    expectSettled();
}

TEST_F(CardDrag, KanCardsCannotBeMovedNorEntered)
{
    // Three equal cards form a kan, which fills a column of its own.
    holdHand({small(6), small(6), small(6), big(1), big(2)});
    ASSERT_EQ(shownColumns(), (Columns{{small(6), small(6), small(6)}, {big(1), big(2)}}));
    touchBegan(slotFace(slotIndex(0, 2)));
    EXPECT_EQ(view->dragCard(), nullptr) << "a kan card is not picked";
    touchEnded(slotFace(slotIndex(0, 2)));
    // Dropping onto a full column would otherwise swap the two cards; here the big two must return
    // to its column and the kan stay whole.
    drag(slotIndex(1, 1), slotFace(slotIndex(0, 1)));
    EXPECT_EQ(shownColumns(), (Columns{{small(6), small(6), small(6)}, {big(1), big(2)}}));
    stepFrames(4);
    EXPECT_EQ(view->dragCard(), nullptr);
}

TEST_F(CardDrag, WithTenColumnsTheEdgesOpenNoNewColumn)
{
    Cards pairs;
    for (const uint8_t card :
         {small(1), small(2), small(3), small(4), small(5), big(6), big(7), big(8), big(9), big(10)})
        pairs.insert(pairs.end(), 2, card);
    holdHand(pairs);
    ASSERT_EQ(view->columns().usedColumns(), 10);
    const std::vector<Cards> before = shownColumns();
    // Both cards come from pairs, so their old columns stay occupied and no column is freed for a
    // new one. The releases are at the same height as those that open a column for the smaller
    // hand.
    drag(slotIndex(4, 1), {20, 110});
    drag(slotIndex(5, 1), {840, 110});
    EXPECT_EQ(shownColumns(), before);
}

TEST_F(CardDrag, AReleaseAboveTheLinePlaysTheCard)
{
    myTurn();
    engine::Vec2 dropped;
    notices.watchPayload<tagCardPos>(notice::MSG_UI_ANS_OUT_POS,
                                     [&](const tagCardPos& pos) { dropped = pos.dropPoint; });
    drag(slotIndex(2, 1), {500, 330});
    EXPECT_EQ(table->logicMessages, std::vector<int>{LOGIC_OUT_CARD});
    // The play is handed over through the record: the card dragged is written as the current card,
    // and the message alone does not name it.
    EXPECT_EQ(data.cbCurrentCard, small(5));
    EXPECT_EQ(table->autoPlayLeft, 1);
    EXPECT_EQ(dropped, engine::Vec2(500, 330));
    // The turn closes with the request itself, before the play is shown by outCardDeal.
    EXPECT_FALSE(view->getIsMyTurn());
    EXPECT_EQ(HintCounter::value(), 1);
    EXPECT_EQ(view->dragCard(), nullptr);
    // The card stays until the play has been shown.
    EXPECT_EQ(shownColumns(), kStart);
    EXPECT_EQ(effectsPlayed(kShuffle), 0u);
    view->outCardDeal(small(5), VIEW_SEAT_ME);
    EXPECT_EQ(view->columns().findCard(small(5)), NO_SLOT);
    EXPECT_EQ(view->columns().cardCount(), 9);
}

TEST_F(CardDrag, ThePlayedCopyLeavesEvenWithAnotherCopyBeforeIt)
{
    // One of the pair of sevens in a column of its own at the right end.
    drag(slotIndex(1, 1), {800, 110});
    ASSERT_EQ(shownColumns().back(), Cards{small(7)});
    myTurn();
    // The big ten stands alone in the column before the last, so one column's worth of slots
    // further is the bottom of the last column, where the seven was put.
    const int last = view->columns().findCard(big(10)) + COLUMN_SLOTS;
    ASSERT_EQ(view->columns().cardAt(last), small(7));
    drag(last, {600, 300});
    ASSERT_EQ(table->logicMessages, std::vector<int>{LOGIC_OUT_CARD});
    // Only the card's value is passed, and a search from the left would meet the seven in column 1
    // first. The view has to take the dragged copy, leaving column 1 with its small and big seven.
    view->outCardDeal(small(7), VIEW_SEAT_ME);
    EXPECT_EQ(shownColumns(),
              (Columns{{small(1), small(2), small(3)}, {small(7), big(7)}, {small(4), small(5)}, {big(6)}, {big(10)}}));
}

TEST_F(CardDrag, AHandRearrangedBeforeThePlayIsShownLosesThePlayedCard)
{
    myTurn();
    drag(slotIndex(2, 1), {500, 330});
    ASSERT_EQ(data.cbCurrentCard, small(5));
    // While the play is on its way, the player moves another card from its place.
    drag(slotIndex(3, 0), {20, 110});
    ASSERT_EQ(shownColumns().front(), Cards{big(6)});
    // The new first column has shifted the five from slot (2, 1) to (3, 1). Slot (2, 1) now holds
    // a small seven, so removing whatever stands at the slot of the drag would take the wrong
    // card.
    view->outCardDeal(small(5), VIEW_SEAT_ME);
    EXPECT_EQ(shownColumns(),
              (Columns{{big(6)}, {small(1), small(2), small(3)}, {small(7), small(7), big(7)}, {small(4)}, {big(10)}}));
}

TEST_F(CardDrag, ReleasesThatPlayNothing)
{
    // The view's turn flag and the record's cbWaitOutCard are set apart, since a play needs both:
    // the third case has the turn still open in the view while the record waits for no card.
    const struct {
        const char* name;
        bool myTurn;
        uint8_t waitOutCard;
        engine::Vec2 to;
        // Empty means that the hand keeps its starting columns.
        Columns expected;
    } cases[] = {
        {"below the line on nothing", true, 1, {427, kPlayLineY - 10}, {}},
        {"above the line out of turn: a move within the hand",
         false,
         0,
         {800, 300},
         {{small(1), small(2), small(3)}, {small(7), small(7), big(7)}, {small(4)}, {big(6)}, {big(10)}, {small(5)}}},
        {"above the line once the server played for the player", true, 0, {427, 300}, {}},
        {"outside the window", true, 1, {427, 600}, {}},
        {"outside the window beside the hand", true, 1, {-40, 110}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        holdHand({small(1), small(2), small(3), small(7), small(7), big(7), small(4), small(5), big(6), big(10)});
        data.cbWaitOutCard = c.waitOutCard;
        view->setIsMyTurn(c.myTurn);
        drag(slotIndex(2, 1), c.to);
        EXPECT_TRUE(table->logicMessages.empty());
        EXPECT_EQ(shownColumns(), c.expected.empty() ? kStart : c.expected);
        // A release that plays nothing must not use up the turn either.
        EXPECT_EQ(view->getIsMyTurn(), c.myTurn);
        expectSettled();
    }
}

TEST_F(CardDrag, ACardTheRecordNoLongerHoldsIsNotPlayed)
{
    myTurn();
    // Index 7 is the small five's place in the hand as dealt. The view is not told, so it still
    // shows the five and lets it be dragged; the play is refused because the record lacks the
    // card.
    data.cbHandCardData[7] = big(1);  // the logic took the five out
    drag(slotIndex(2, 1), {500, 330});
    EXPECT_TRUE(table->logicMessages.empty());
    EXPECT_EQ(shownColumns(), kStart);
    expectSettled();
}

TEST_F(CardDrag, MovesPostThePlayLineHints)
{
    for (const char* name :
         {notice::MSG_UI_OUT_CARD, notice::MSG_UI_OUT_CARD_DIS, notice::MSG_UI_OUT_CARDS, notice::MSG_UI_OUT_CARDS_DIS})
        notices.watch(name);
    const engine::Vec2 from = slotFace(slotIndex(4, 0));
    touchBegan(from);
    touchMoved({600, 200});
    // The turn opens while the finger is already down, so the same move to y = 200 posts nothing
    // before it and the below-the-line hint after it.
    EXPECT_TRUE(notices.order().empty()) << "none out of turn";
    myTurn();
    touchMoved({600, 200});
    touchMoved({600, 300});
    EXPECT_EQ(notices.order(), (std::vector<std::string>{notice::MSG_UI_OUT_CARD_DIS, notice::MSG_UI_OUT_CARD}));
    touchEnded({600, 200});
    // Past two cards played by dragging, the short hints.
    HintCounter::countDragPlay();
    HintCounter::countDragPlay();
    HintCounter::countDragPlay();
    notices.clear();
    // Lets the card released at y = 200 finish flying back before it is touched again.
    stepFrames(4);
    touchBegan(from);
    touchMoved({600, 300});
    touchMoved({600, 100});
    // Three plays have been counted, which is past two, so the other pair of names is posted; the
    // finger goes above the line first, hence the reversed order.
    EXPECT_EQ(notices.order(), (std::vector<std::string>{notice::MSG_UI_OUT_CARDS, notice::MSG_UI_OUT_CARDS_DIS}));
    touchEnded({600, 100});
}

TEST_F(CardDrag, ASecondFingerIsLeftAlone)
{
    myTurn();
    const engine::Vec2 from = slotFace(slotIndex(2, 1));
    touchBegan(from, 0);
    touchBegan(slotFace(slotIndex(4, 0)), 1);
    touchMoved({300, 300}, 1);
    touchEnded({300, 300}, 1);
    EXPECT_TRUE(table->logicMessages.empty());
    ASSERT_NE(view->dragCard(), nullptr);
    // The second finger's move to (300, 300) has not shifted the drag card. It still stands at its
    // slot's centre, where it stays until the first finger moves.
    EXPECT_EQ(view->dragCard()->getPosition(), slotCentre(slotIndex(2, 1)));
    // The first finger still plays its card.
    touchMoved({500, 330}, 0);
    touchEnded({500, 330}, 0);
    EXPECT_EQ(table->logicMessages, std::vector<int>{LOGIC_OUT_CARD});
    EXPECT_EQ(data.cbCurrentCard, small(5));
}

TEST_F(CardDrag, AHandChangedUnderTheFingerEndsTheDrag)
{
    myTurn();
    const engine::Vec2 from = slotFace(slotIndex(2, 1));
    touchBegan(from);
    touchMoved({500, 300});
    // A card joins the hand, which is sorted and shown again.
    data.cbHandCardData[10] = big(8);
    // The record grows before the view is told: the new card takes the first free place after the
    // ten, and the count follows.
    data.nCardCount[VIEW_SEAT_ME] = 11;
    view->suppleCardDeal(big(8), VIEW_SEAT_ME);
    EXPECT_EQ(view->dragCard(), nullptr);
    touchMoved({500, 330});
    // The finger ends above the line in the player's turn, yet its touch no longer carries a card,
    // so nothing is played.
    touchEnded({500, 330});
    EXPECT_TRUE(table->logicMessages.empty());
    EXPECT_EQ(view->columns().cardCount(), 11);
    for (int slot = 0; slot < HAND_SLOTS; ++slot)
        if (view->columns().cardAt(slot)) EXPECT_EQ(view->slotSprite(slot)->getOpacity(), 255);
    // The next drag works as ever.
    drag(view->columns().findCard(big(8)), {500, 330});
    EXPECT_EQ(table->logicMessages, std::vector<int>{LOGIC_OUT_CARD});
}

TEST_F(CardDrag, ACancelledTouchPutsTheCardBack)
{
    myTurn();
    touchBegan(slotFace(slotIndex(2, 1)));
    touchMoved({500, 330});
    // The dispatcher is called directly here and takes window coordinates, so the design point is
    // converted first. At this point an ordinary release would have played the card.
    const engine::Vec2 frame = director().convertToUI({500, 330});
    director().getTouchDispatcher().touchCancelled(frame.x, frame.y);
    EXPECT_TRUE(table->logicMessages.empty());
    EXPECT_EQ(shownColumns(), kStart);
    expectSettled();
    // A card let go while it flies back is picked afresh by the next touch.
    drag(slotIndex(4, 0), {427, 230});
    drag(slotIndex(2, 1), {500, 330});
    // No frame has passed since the big ten was let go, so the second touch began during its
    // flight; the card played must be the five.
    EXPECT_EQ(data.cbCurrentCard, small(5));
    expectSettled();
}

}  // namespace
}  // namespace cardtest
