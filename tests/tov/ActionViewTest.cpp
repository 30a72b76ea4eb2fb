// The action view on its own, its owner a recorder of every call back with the game time it
// came at: each kind's animation at chosen frames and its report at the exact end, the order
// of queued items and the waits between them, the gift box's detour, the voices and music.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/Notifications.h"
#include "core/Payloads.h"
#include "engine/LabelTTF.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "tests/tov/ViewFixture.h"
#include "tov/ActionPlaces.h"
#include "tov/ActionView.h"
#include "tov/TableMessages.h"
#include "tov/TablePictures.h"

namespace tovtest {
namespace {

// One recorded call back. Arguments a call back does not have stay 0, and `at` is the director's
// total time when it came, which the timing checks compare with the item's start.
struct Call {
    std::string what;
    int kind = 0;
    int card = 0;
    int seat = 0;
    int count = 0;
    double at = 0;
};

class RecordingOwner : public IActionViewOwner {
public:
    void onActionOver(int kind, uint8_t card, uint16_t seat, uint8_t count) override
    {
        note("over", kind, card, seat, count);
    }
    // Only the seat and the number of weaves are kept: the tests need to know when a meld shows
    // its weaves, not what they hold.
    void actionOnhuxi(uint16_t seat, int weaveCount, const tagWeaveItem*, int) override
    {
        note("weaves", 0, 0, seat, weaveCount);
    }
    void actionOnCard(int kind, uint8_t card, uint16_t seat) override { note("hand", kind, card, seat); }
    void hideTimer() override { note("hideTimer"); }
    // The call is recorded before the hook runs, because the hook may queue another item in the
    // view and cause further call backs. The message number is stored in `kind`.
    void onLogicUpdata(int message) override
    {
        note("view", message);
        if (onViewMessage) onViewMessage(message);
    }
    void showLevelChange() override { note("levelChange"); }
    void ResetScence() override { note("nextHand"); }
    void createANewGame() override { note("lobby"); }
    void startSendCard() override { note("deal"); }
    void ShowChat() override { note("chat"); }
    void LeaveGame() override { note("leave"); }
    // Left out of the record on purpose of the checks: startItem() takes any new entry in `calls`
    // as a sign that an item has started.
    void refreshCardInfo() override {}
    // The argument is stored in `kind` as 0 or 1; the answer, set through `giftBoxes`, tells the
    // view whether a box was opened at all.
    bool openGiftBox(bool noResultWaiting) override
    {
        note("giftBox", noResultWaiting);
        return giftBoxes;
    }
    // Reading the flag clears it, so one opened box answers for one win only.
    bool takeGiftBoxOpened() override
    {
        const bool opened = giftBoxOpened;
        giftBoxOpened = false;
        return opened;
    }

    std::vector<Call> calls;
    std::function<void(int)> onViewMessage;
    bool giftBoxes = true;
    bool giftBoxOpened = false;

    std::vector<Call> named(const std::string& what) const
    {
        std::vector<Call> found;
        for (const Call& call : calls)
            if (call.what == what) found.push_back(call);
        return found;
    }

private:
    void note(const char* what, int kind = 0, int card = 0, int seat = 0, int count = 0)
    {
        calls.push_back({what, kind, card, seat, count, engine::Director::instance().getTotalTime()});
    }
};

// Puts one ActionView into the scene with a scene record the test fills in and an owner that
// records. Tests set the record, queue an item, step frames, then compare positions, pictures and
// recorded times.
class ActionViewTest : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // restart() calls SetUp() again on the same fixture object, so the recorder and the record
        // must be emptied here or calls of the previous case would be counted in the next.
        m_owner = RecordingOwner{};
        m_data = SceneData{};
        m_data.clearForNewTable();
        m_pView = ActionView::create();
        ASSERT_NE(m_pView, nullptr);
        // The tests change m_data after this call and expect the view to see it, so the view works
        // on this very object and not on a copy taken here.
        m_pView->setData(m_data);
        m_pView->setOwner(&m_owner);
        // A fixed seed makes random choices, such as the word a chi says, the same on each run.
        m_pView->setRandomSeed(7);
        m_pScene->addChild(m_pView);
    }
    // A fresh view for the next case of a table.
    void restart()
    {
        TearDown();
        SetUp();
    }

    void queue(int kind, bool shown = true) { EXPECT_TRUE(m_pView->oprationAction(kind, shown)); }
    // Queues an item and steps until it starts; returns the time of that frame.
    double startItem(int kind, bool shown = true)
    {
        queue(kind, shown);
        // Counted after queueing, so only calls made by the stepped frames matter. An item without
        // an animation starts and reports within one frame and may no longer be running when
        // checked, which is why a new call also counts as a start.
        const size_t before = m_owner.calls.size();
        // 60 frames are two seconds at the 30 frames a second stepTo() reckons with, longer than
        // the wait a preceding item leaves.
        for (int frame = 0; frame < 60; ++frame) {
            step();
            if (m_pView->runningItem() || m_owner.calls.size() > before) return now();
        }
        ADD_FAILURE() << "item " << kind << " never started";
        return now();
    }
    // Frames until `time` (plus `frames`).
    void stepTo(double time, int frames = 0)
    {
        // Rounding to whole frames keeps floating-point error from costing a step: 0.3 s ahead is
        // 9 frames, or 8 with `frames` at -1. A time already past gives no steps.
        step(std::max(0, static_cast<int>(std::lround((time - now()) * 30)) + frames));
    }
    void actingSeat(uint16_t seat, uint8_t card)
    {
        // Acting seat and card owner are the same here; a test that needs them to differ has to
        // set the record itself. The gender is 1 until a test overrides it afterwards.
        m_data.wCurrentView = seat;
        m_data.wCardOwnerView = seat;
        m_data.cbCurrentCard = card;
        m_data.wCurrentGender = 1;
    }
    std::vector<engine::Node*> childrenTagged(int tag) const
    {
        std::vector<engine::Node*> found;
        for (engine::Node* child : m_pView->getChildren())
            if (child->getTag() == tag) found.push_back(child);
        return found;
    }
    static bool shows(engine::Node* node, const std::string& frame)
    {
        // A null node, or one that is not a sprite, gives false instead of a crash, so a missing
        // picture shows up as a failed expectation.
        auto* sprite = dynamic_cast<engine::Sprite*>(node);
        return sprite && sprite->isFrameDisplayed(engine::SpriteFrameCache::instance().spriteFrameByName(frame));
    }
    static void expectNear(const engine::Vec2& actual, const engine::Vec2& expected)
    {
        EXPECT_NEAR(actual.x, expected.x, 0.01f);
        EXPECT_NEAR(actual.y, expected.y, 0.01f);
    }
    engine::Size window() const { return director().getWinSize(); }

    RecordingOwner m_owner;
    ActionView* m_pView = nullptr;
};

// Far below the 1/30 s of a frame, so a report that comes even one frame off fails.
constexpr double kTime = 1e-6;

TEST_F(ActionViewTest, EachKindReportsAtTheExactEndOfItsAnimation)
{
    // One row for each kind and way of ending. The same kind can end differently by its count: a
    // ti with count 1 reports "over", while one with count 3 goes through its stop and shows its
    // weaves.
    struct Case {
        const char* name;
        int kind;
        double seconds;  // from the item's start to its report
        const char* report;  // "over" or, for a meld travelling through its stop, "weaves"
        int count;  // nActionCardCount, or the chi's group count
    };
    const Case cases[] = {
        {"timer", LM_TIMER, 0, "over", 0},
        {"operate notify", LM_OPERATE_NOTIFY, 0, "over", 0},
        {"my turn", LM_MY_TURN, 0, "over", 0},
        {"stock count", LM_LEFT_CARD, 0, "over", 0},
        {"drawn", LM_SEND_CARD, 0.3, "over", 0},
        {"added face down", LM_SUPPLE_CARD, 0.3, "over", 0},
        {"first card, held two seconds", LM_FIRST_CARD, 2.3, "over", 0},
        {"played", LM_OUT_CARD, 0.2, "over", 0},
        {"to the discards", LM_DISCARD, 0.2, "over", 0},
        {"peng", LM_PENG, 0.9, "weaves", 2},
        {"wei", LM_WEI, 0.9, "weaves", 0},
        {"chou wei", LM_CHOUWEI, 0.9, "weaves", 0},
        {"ti of a wei on the table", LM_TI, 0.9, "over", 1},
        {"ti from the hand", LM_TI, 0.9, "weaves", 3},
        {"pao of a peng on the table", LM_PAO, 0.9, "over", 0},
        {"pao from the hand", LM_PAO, 0.9, "weaves", 3},
        {"chi of one group", LM_CHI, 0.9, "weaves", 1},
        {"chi with two follow-up groups", LM_CHI_BI, 0.9, "over", 3},
        {"win on a card", LM_GAME_END, 2.5, "over", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        const uint8_t card = 0x03;
        actingSeat(VIEW_SEAT_RIGHT, card);
        // The record is filled for every kind in the table at once, so one body serves all rows;
        // each kind picks out the card and seat fields it uses.
        m_data.cbPengCard = m_data.cbWeiCard = m_data.cbTiCard = m_data.cbPaoCard = card;
        m_data.cbFirstCard = m_data.cbLastDiscardCard = card;
        m_data.wLastDiscardView = m_data.wBankerView = VIEW_SEAT_RIGHT;
        m_data.nDiscardCount[VIEW_SEAT_RIGHT] = 1;
        m_data.nActionCardCount = c.count;
        // Byte 2 is the taken card, byte 3 the number of groups, and from byte 4 each group takes
        // three bytes: 1-2-3, then 3-4-5, then 3-3-0x13. With a count of 1 only the first group
        // applies.
        const uint8_t chi[] = {0, 0, card, static_cast<uint8_t>(c.count), 1, 2, 3, 3, 4, 5, 3, 3, 0x13, 0};
        std::memcpy(m_data.ChiCardMessage, chi, sizeof chi);
        m_data.GameEndMessage[1] = card;
        m_data.nWeaveCount[VIEW_SEAT_RIGHT] = 2;
        const double start = startItem(c.kind);
        const double end = start + c.seconds;
        // Items of zero seconds have already reported inside startItem(). For the others the check
        // brackets the end: with 0.3 s nothing may have come after 8 frames, and the report must
        // be there after the ninth.
        if (c.seconds > 0) {
            stepTo(end, -1);
            EXPECT_TRUE(m_owner.named(c.report).empty()) << "reported one frame early";
            step();
        }
        const std::vector<Call> reports = m_owner.named(c.report);
        // Exactly one report: a second one would move the table on twice for a single item.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NEAR(reports[0].at, end, kTime);
        if (std::string(c.report) == "over") {
            EXPECT_EQ(reports[0].kind, c.kind);
            EXPECT_EQ(reports[0].seat, VIEW_SEAT_RIGHT);
        } else {
            // Through its stop the meld takes its cards out of the hand first, and shows its
            // weaves at the end without a report of its own.
            ASSERT_EQ(m_owner.named("hand").size(), 1u);
            EXPECT_NEAR(m_owner.named("hand")[0].at, start, kTime);
            EXPECT_TRUE(m_owner.named("over").empty());
        }
        EXPECT_TRUE(m_pView->isIdle());
    }
}

// Follows one draw through its 0.3 s: the back turns away until 0.1 s, the card is at the seat at
// 0.2 s, and it has settled to its final size at 0.3 s.
TEST_F(ActionViewTest, ADrawnCardFliesOutFaceDownAndTurnsOverAtTheSeat)
{
    actingSeat(VIEW_SEAT_LEFT, 0x15);
    const double start = startItem(LM_SEND_CARD);
    engine::Sprite* flip = m_pView->flipCard();
    const std::vector<engine::Node*> backs = childrenTagged(ActionView::kDrawnCardBackTag);
    ASSERT_EQ(backs.size(), 1u);
    // The start: the back begins to turn away, the card waits hidden, mirrored.
    EXPECT_TRUE(backs[0]->isVisible());
    EXPECT_FALSE(flip->isVisible());
    // The high half of the card byte chooses the "d" pictures and the low half the number: 0x15 is
    // out_zipd5, while 0x09 is out_zipx9.
    EXPECT_TRUE(shows(flip, "out_zipd5.png"));
    EXPECT_TRUE(flip->isFlipX());

    stepTo(start + 0.1);
    EXPECT_TRUE(flip->isVisible());
    EXPECT_FALSE(backs[0]->isVisible());
    stepTo(start + 0.2);
    expectNear(flip->getPosition(), action_places::showPoint(window(), VIEW_SEAT_LEFT));
    EXPECT_TRUE(childrenTagged(ActionView::kDrawnCardBackTag).empty());
    // After a half turn the sprite is seen from behind, so the mirroring set at the start makes
    // the face read the right way round.
    EXPECT_NEAR(flip->getOrbitCamera().angleZ, 180, 0.01f);
    stepTo(start + 0.3);
    EXPECT_FLOAT_EQ(flip->getScale(), 0.8f);
    // The card stays face up until the next item hides it; its glow pulses.
    stepSeconds(1);
    EXPECT_TRUE(flip->isVisible());
    ASSERT_EQ(flip->getChildrenCount(), 1u);
    EXPECT_TRUE(shows(flip->getChildren()[0], "pai0.png"));
    EXPECT_TRUE(flip->getChildren()[0]->isVisible());
}

TEST_F(ActionViewTest, ACardTurnedFaceDownShowsItsBack)
{
    actingSeat(VIEW_SEAT_RIGHT, 0x05);
    // With `shown` false the item must not give the card away: the picture is the back, and the
    // report carries card 0 although the record holds 0x05.
    const double start = startItem(LM_SEND_CARD, false);
    stepTo(start + 0.3);
    EXPECT_TRUE(shows(m_pView->flipCard(), table_picture::kOutCardBack));
    ASSERT_EQ(m_owner.named("over").size(), 1u);
    EXPECT_EQ(m_owner.named("over")[0].card, 0);
}

// The drop point comes by notification before the item is queued and serves one played card only;
// a later card must start from the seat's usual place.
TEST_F(ActionViewTest, APlayedCardStartsAtItsDropPointOnce)
{
    tagCardPos drop;
    drop.dropPoint = engine::Vec2(600, 300);
    engine::NotificationCenter::instance().postNotification(notice::MSG_UI_ANS_OUT_POS, &drop);
    actingSeat(VIEW_SEAT_ME, 0x02);
    startItem(LM_OUT_CARD);
    step();
    // One frame of the 0.2 s flight from the drop point to the show point.
    const engine::Vec2 show = action_places::showPoint(window(), VIEW_SEAT_ME);
    // The flight of 0.2 s is 6 frames, and startItem() returned on the frame that put the card at
    // its start, so one more step covers a sixth of the way.
    expectNear(m_pView->flipCard()->getPosition(), drop.dropPoint + (show - drop.dropPoint) * (1.0f / 6));

    // Long enough for the flight and the wait after it to pass, so the next card starts in an idle
    // view.
    stepSeconds(1.5);
    startItem(LM_OUT_CARD);
    expectNear(m_pView->flipCard()->getPosition(), action_places::outStartPos(window(), VIEW_SEAT_ME));
}

TEST_F(ActionViewTest, QueuedItemsRunInOrderWithTheWaitEachLeaves)
{
    actingSeat(VIEW_SEAT_RIGHT, 0x07);
    const double start = startItem(LM_OUT_CARD);
    // The record is changed between the calls to queue(), as messages arriving in quick succession
    // would do; each queued item must keep the seat and card it was given.
    m_data.cbPengCard = 0x07;
    m_data.nActionCardCount = 2;
    queue(LM_PENG);
    m_data.wCurrentView = VIEW_SEAT_LEFT;
    m_data.cbCurrentCard = 0x08;
    queue(LM_SEND_CARD);
    // The running card is not counted, only the peng and the draw behind it.
    EXPECT_EQ(m_pView->queuedCount(), 2u);

    stepSeconds(6);
    const std::vector<Call> over = m_owner.named("over");
    // Two and not three: the peng has count 2 and passes through its stop, so it shows its weaves
    // instead of reporting "over". Its start is read from the "hand" call below.
    ASSERT_EQ(over.size(), 2u);
    EXPECT_EQ(over[0].kind, LM_OUT_CARD);
    EXPECT_NEAR(over[0].at, start + 0.2, kTime);
    // The played card leaves a wait of 0.6 s, and the margin adds 0.1 s.
    const std::vector<Call> hand = m_owner.named("hand");
    ASSERT_EQ(hand.size(), 1u);
    EXPECT_NEAR(hand[0].at, start + 0.2 + 0.7, kTime);
    // A meld leaves none: the draw starts at the first tick past the margin.
    const double meldEnd = hand[0].at + 0.9;
    EXPECT_EQ(over[1].kind, LM_SEND_CARD);
    EXPECT_EQ(over[1].seat, VIEW_SEAT_LEFT);
    // The draw itself lasts 0.3 s, so these bounds say that it started after the meld's end but at
    // most 0.2 s later.
    EXPECT_GT(over[1].at, meldEnd + 0.3);
    EXPECT_LE(over[1].at, meldEnd + 0.2 + 0.3 + kTime);
}

TEST_F(ActionViewTest, EachMeldLandsOnTheWeaveItCarried)
{
    // Two ti of the right-hand player queued together, each of one card from his hand onto a
    // wei on the table: each lands on the newest weave as its own item knew it, whatever the
    // record says by the time it is shown.
    actingSeat(VIEW_SEAT_RIGHT, 0x01);
    m_data.cbTiCard = 0x01;
    m_data.nActionCardCount = 1;
    m_data.nWeaveCount[VIEW_SEAT_RIGHT] = 1;
    // The first ti is running before the count goes to 2, and the second is queued before it goes
    // to 5. They must land at weave 1 and weave 2; reading the record late would send the second
    // to 5.
    const double first = startItem(LM_TI);
    m_data.cbTiCard = 0x02;
    m_data.nWeaveCount[VIEW_SEAT_RIGHT] = 2;
    queue(LM_TI);
    m_data.nWeaveCount[VIEW_SEAT_RIGHT] = 5;

    auto leadingCard = [&]() {
        std::vector<engine::Node*> cards = childrenTagged(ActionView::kMeldCardTag);
        EXPECT_EQ(cards.size(), 4u);
        // Without cards this gives the origin, so the position check fails instead of reading an
        // empty list.
        return cards.empty() ? engine::Vec2() : cards.front()->getPosition();
    };
    stepTo(first + 0.1);
    expectNear(leadingCard(), action_places::endPos(window(), VIEW_SEAT_RIGHT, 1));
    stepTo(first + 0.9);
    ASSERT_EQ(m_owner.named("over").size(), 1u);
    // Waits up to 30 frames, one second, for the second ti to start. The 0 returned when it does
    // not is caught by the assertion below, before any step is reckoned from it.
    const double second = [&] {
        for (int frame = 0; frame < 30; ++frame) {
            step();
            if (m_pView->runningItem()) return now();
        }
        return 0.0;
    }();
    ASSERT_GT(second, 0);
    stepTo(second + 0.1);
    expectNear(leadingCard(), action_places::endPos(window(), VIEW_SEAT_RIGHT, 2));
}

TEST_F(ActionViewTest, AMeldShowsItsCardsAndItsWordTheWayItsKindDoes)
{
    // The expected pictures are in the order the cards were added. The kinds differ in how much
    // they reveal: a wei shows three backs, a chou wei and a ti only their first card, a peng and
    // a pao every card.
    struct Case {
        int kind;
        int count;
        std::vector<std::string> cards;
        const char* word;
    };
    const std::string face = "out_zipx9.png", back = table_picture::kOutCardBack;
    const Case cases[] = {
        {LM_PENG, 2, {face, face, face}, "dh_peng.png"},     {LM_WEI, 0, {back, back, back}, "dh_wei.png"},
        {LM_CHOUWEI, 0, {face, back, back}, "dh_chou.png"},  {LM_TI, 3, {face, back, back, back}, "dh_ti.png"},
        {LM_PAO, 3, {face, face, face, face}, "dh_pao.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        restart();
        actingSeat(VIEW_SEAT_ME, 0x09);
        m_data.cbPengCard = m_data.cbWeiCard = m_data.cbTiCard = m_data.cbPaoCard = 0x09;
        m_data.nActionCardCount = c.count;
        // The landing place is reckoned from the weave count, so the seat needs at least the weave
        // this meld makes.
        m_data.nWeaveCount[VIEW_SEAT_ME] = 1;
        const double start = startItem(c.kind);
        const std::vector<engine::Node*> cards = childrenTagged(ActionView::kMeldCardTag);
        ASSERT_EQ(cards.size(), c.cards.size());
        for (size_t i = 0; i < cards.size(); ++i) EXPECT_TRUE(shows(cards[i], c.cards[i])) << i;
        EXPECT_FALSE(m_pView->flipCard()->isVisible());
        EXPECT_TRUE(childrenTagged(ActionView::kOperationLabelTag).empty());
        // The word comes when the last card has made its first move (0.05 s).
        step(2);
        const std::vector<engine::Node*> words = childrenTagged(ActionView::kOperationLabelTag);
        ASSERT_EQ(words.size(), 1u);
        EXPECT_TRUE(shows(words[0], c.word));
        expectNear(words[0]->getPosition(), action_places::operationLabelPos(window(), VIEW_SEAT_ME));
        // The cards and the word outlast the item's 0.9 s, so their removal is checked at 1.5 s
        // and not at the report.
        stepTo(start + 0.1 + 1.4);
        EXPECT_TRUE(childrenTagged(ActionView::kOperationLabelTag).empty());
        EXPECT_TRUE(childrenTagged(ActionView::kMeldCardTag).empty());
    }
}

TEST_F(ActionViewTest, AChiShowsEveryGroupWithTheTakenCardFirst)
{
    actingSeat(VIEW_SEAT_LEFT, 0);
    // Two groups with 0x03 taken: 1-2-3 must appear as 3-2-1, while 3-0x13-0x13 already begins
    // with the taken card and keeps its order.
    const uint8_t chi[] = {0, 0, 0x03, 2, 0x01, 0x02, 0x03, 0x03, 0x13, 0x13, 0, 0, 0, 0};
    std::memcpy(m_data.ChiCardMessage, chi, sizeof chi);
    m_data.nWeaveCount[VIEW_SEAT_LEFT] = 2;
    startItem(LM_CHI_BI);
    const std::vector<engine::Node*> cards = childrenTagged(ActionView::kMeldCardTag);
    const char* expected[] = {"out_zipx3.png", "out_zipx2.png", "out_zipx1.png",
                              "out_zipx3.png", "out_zipd3.png", "out_zipd3.png"};
    ASSERT_EQ(cards.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_TRUE(shows(cards[i], expected[i])) << i;
}

TEST_F(ActionViewTest, AWinWithoutACardShowsTheLastWei)
{
    actingSeat(VIEW_SEAT_LEFT, 0);
    // The wei is played first so that its card is the last one known; the win message then carries
    // card 0, and the view has to fall back on 0x16 for both the picture and the report.
    m_data.cbWeiCard = 0x16;
    queue(LM_WEI);
    m_data.GameEndMessage[1] = 0;
    queue(LM_GAME_END);
    ASSERT_TRUE([&] {
        // 150 frames are five seconds, well past the wei's 0.9 s and the wait before the win.
        for (int frame = 0; frame < 150; ++frame) {
            step();
            if (!childrenTagged(ActionView::kWinCardTag).empty()) return true;
        }
        return false;
    }());
    EXPECT_TRUE(shows(childrenTagged(ActionView::kWinCardTag)[0], "out_zipd6.png"));
    // The card reaches the winner in 0.5 s and the win mark shows there.
    stepSeconds(0.5);
    EXPECT_EQ(childrenTagged(ActionView::kWinMarkTag).size(), 2u);
    stepSeconds(2.5);
    // The wei goes through its stop and sends no "over", so the only report is the win's.
    ASSERT_EQ(m_owner.named("over").size(), 1u);
    EXPECT_EQ(m_owner.named("over")[0].kind, LM_GAME_END);
    EXPECT_EQ(m_owner.named("over")[0].card, 0x16);
    EXPECT_TRUE(childrenTagged(ActionView::kWinMarkTag).empty());
}

TEST_F(ActionViewTest, AWinWithAGiftBoxPendingOpensTheBoxAndIsReportedWhenItIsDone)
{
    actingSeat(VIEW_SEAT_ME, 0x04);
    m_data.GameEndMessage[1] = 0x04;
    m_data.GameEndMessage[2] = 1;  // a winner's chair: a result waits behind the box
    g_GlobalUnits.m_bGiftBoxPending = true;
    // Stands in for the table: the view asks for the box through its owner, and the owner answers
    // by queueing the gift box item.
    m_owner.onViewMessage = [&](int message) {
        if (message == LM_GIFT_BOX) m_pView->oprationAction(LM_GIFT_BOX, true);
    };
    queue(LM_GAME_END);
    stepSeconds(4);
    ASSERT_EQ(m_owner.named("view").size(), 1u);
    ASSERT_EQ(m_owner.named("giftBox").size(), 1u);
    // Stored in `kind`, 0 means that a result is waiting, which follows from the winner's chair
    // set in byte 2.
    EXPECT_EQ(m_owner.named("giftBox")[0].kind, 0);
    EXPECT_TRUE(m_owner.named("over").empty());
    EXPECT_FALSE(g_GlobalUnits.m_bGiftBoxPending);
    // The box waits for the player: nothing else starts meanwhile.
    m_data.nLeftCardCount = 3;
    // This item takes no time and would report on its first frame, so the lack of any report after
    // two seconds proves the queue is held by the open box.
    queue(LM_LEFT_CARD);
    stepSeconds(2);
    EXPECT_TRUE(m_owner.named("over").empty());

    // Opened: the box queues the win again, which ends at once.
    m_owner.giftBoxOpened = true;
    queue(LM_GAME_END);
    stepSeconds(1);
    const std::vector<Call> over = m_owner.named("over");
    // The stock count was queued during the wait and goes first; the win follows as the second
    // report, without another 2.5 s of animation.
    ASSERT_EQ(over.size(), 2u);
    EXPECT_EQ(over[0].kind, LM_LEFT_CARD);
    EXPECT_EQ(over[1].kind, LM_GAME_END);
    EXPECT_FALSE(childrenTagged(ActionView::kWinMarkTag).empty());
}

TEST_F(ActionViewTest, AWinQueuedDuringAnAnimationWaitsForIt)
{
    actingSeat(VIEW_SEAT_RIGHT, 0x05);
    const double start = startItem(LM_SEND_CARD);
    // One frame into the draw, so the win is queued while an animation is under way.
    step();
    m_data.GameEndMessage[1] = 0x05;
    queue(LM_GAME_END);
    EXPECT_FALSE(m_pView->isIdle());
    stepSeconds(5);
    const std::vector<Call> over = m_owner.named("over");
    ASSERT_EQ(over.size(), 2u);
    EXPECT_EQ(over[0].kind, LM_SEND_CARD);
    EXPECT_NEAR(over[0].at, start + 0.3, kTime);
    EXPECT_EQ(over[1].kind, LM_GAME_END);
    // The draw leaves a wait of at least 0.7 s and the win takes 2.5 s, so the second report comes
    // more than 3.2 s after the first.
    EXPECT_GT(over[1].at, over[0].at + 0.7 + 2.5);
}

TEST_F(ActionViewTest, WithoutAGiftBoxTheWinIsReportedAtOnce)
{
    // The owner is still asked once but answers that no box opened, so the view must finish the
    // win itself instead of waiting for a player's answer that would not come.
    m_owner.giftBoxes = false;
    g_GlobalUnits.m_bGiftBoxPending = true;
    m_owner.onViewMessage = [&](int message) {
        if (message == LM_GIFT_BOX) m_pView->oprationAction(LM_GIFT_BOX, true);
    };
    actingSeat(VIEW_SEAT_ME, 0x04);
    m_data.GameEndMessage[1] = 0x04;
    queue(LM_GAME_END);
    stepSeconds(4);
    ASSERT_EQ(m_owner.named("giftBox").size(), 1u);
    ASSERT_EQ(m_owner.named("over").size(), 1u);
    EXPECT_EQ(m_owner.named("over")[0].kind, LM_GAME_END);
    EXPECT_TRUE(m_pView->isIdle());
}

TEST_F(ActionViewTest, ADrawnHandMovesTheTableOn)
{
    // `next` is the name under which the recorder files the expected call back. A notice of 6
    // leads to the level change and 7 to the lobby; with 0 the pending gift box decides between
    // the box and the next hand.
    struct Case {
        const char* name;
        int levelNotice;
        bool giftBox;
        const char* next;
    };
    const Case cases[] = {
        {"to the next hand", 0, false, "nextHand"},
        {"to the gift box", 0, true, "view"},
        {"to the promotion", 6, false, "levelChange"},
        {"back to the lobby after a demotion", 7, false, "lobby"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        g_GlobalUnits.m_nLevelNoticeKind = c.levelNotice;
        g_GlobalUnits.m_bGiftBoxPending = c.giftBox;
        const double start = startItem(LM_GAME_END_DRAW);
        EXPECT_EQ(childrenTagged(ActionView::kDrawnHandTag).size(), 3u);
        // Stops one frame short of the full second to show that the table is not moved on early;
        // the single step after it must do so.
        stepTo(start + 1.0, -1);
        EXPECT_TRUE(m_owner.named(c.next).empty());
        step();
        ASSERT_EQ(m_owner.named(c.next).size(), 1u);
        EXPECT_NEAR(m_owner.named(c.next)[0].at, start + 1.0, kTime);
        EXPECT_TRUE(m_pView->isIdle());
    }
}

TEST_F(ActionViewTest, ItemsOfNoSeatAtTheTableAreNotQueued)
{
    // Right after a table is built no seat is known yet.
    EXPECT_FALSE(m_pView->oprationAction(LM_OUT_CARD, true));
    // No test called actingSeat() here, so the record still holds the state clearForNewTable()
    // left; playing such an item would reckon places for a seat that does not exist.
    EXPECT_FALSE(m_pView->oprationAction(LM_PENG, true));
    EXPECT_FALSE(m_pView->oprationAction(LM_DISCARD, true));
    // Kinds the view does not play.
    EXPECT_FALSE(m_pView->oprationAction(LM_SCENE_HAND, true));
    EXPECT_FALSE(m_pView->oprationAction(99, true));
    // The stock count belongs to no seat and is accepted even now. The count of 1 below also shows
    // that the refused items left nothing in the queue.
    EXPECT_TRUE(m_pView->oprationAction(LM_LEFT_CARD, true));
    EXPECT_EQ(m_pView->queuedCount(), 1u);
}

TEST_F(ActionViewTest, AViewTakenOffTheTableCallsNobodyBack)
{
    actingSeat(VIEW_SEAT_ME, 0x06);
    m_data.nActionCardCount = 2;
    m_data.cbPengCard = 0x06;
    // One item is running and another queued when the view goes, so neither the animation's end
    // nor the queue may reach the owner later.
    startItem(LM_PENG);
    queue(LM_OUT_CARD);
    step(3);
    // The peng has already taken its cards out of the hand; that call is dropped so that only
    // calls after the removal count.
    m_owner.calls.clear();
    m_pView->removeFromParent();
    // Taking the view out of the scene may destroy it, so the pointer must not be used again.
    m_pView = nullptr;
    stepSeconds(5);
    EXPECT_TRUE(m_owner.calls.empty());
}

TEST_F(ActionViewTest, VoicesAndEffectsFollowTheKindTheGenderAndTheSoundSwitch)
{
    // Each row lists every effect expected, in order. Voices begin with "n" for gender 1 and "v"
    // for gender 2, and a card's name follows its hexadecimal digits: 0x14 from a woman is v14_0.
    struct Case {
        const char* name;
        int kind;
        uint16_t seat;
        uint16_t gender;
        uint8_t card;
        bool selfDrawn;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a man plays a small three", LM_OUT_CARD, 0, 1, 0x03, false, {"talk8.mp3", "n3_0.OGG"}},
        {"a woman draws a big four", LM_SEND_CARD, 2, 2, 0x14, false, {"talk9.mp3", "v14_0.OGG"}},
        {"a peng", LM_PENG, 0, 2, 0x03, false, {"talk12.mp3", "v_peng.OGG"}},
        {"a ti", LM_TI, 0, 1, 0x03, false, {"talk13.mp3", "n_ti.OGG"}},
        {"the local player wins", LM_GAME_END, 1, 1, 0x03, false, {"talk17.mp3", "n_hu.OGG"}},
        {"another wins on his own draw", LM_GAME_END, 2, 2, 0x03, true, {"talk22.mp3", "v_hu1.OGG"}},
        {"a drawn hand", LM_GAME_END_DRAW, 1, 1, 0, false, {"talk18.mp3"}},
        {"the player's turn", LM_MY_TURN, 1, 1, 0, false, {}},
    };
    for (const Case& c : cases) {
        for (const bool soundOn : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (soundOn ? "" : ", sound off"));
            restart();
            // Set after restart() and before the item is queued, so that it holds when the item
            // plays its sounds.
            EntityMgr::instance()->m_bSoundOn = soundOn;
            actingSeat(c.seat, c.card);
            m_data.wCurrentGender = c.gender;
            m_data.cbPengCard = m_data.cbTiCard = c.card;
            m_data.nActionCardCount = 1;
            m_data.GameEndMessage[1] = c.card;
            // Byte 94 marks a win on the winner's own draw, which changes the word from "hu" to
            // "hu1".
            m_data.GameEndMessage[94] = c.selfDrawn ? 1 : 0;
            startItem(c.kind);
            stepSeconds(0.3);
            // The whole list is compared, so an extra or repeated sound fails too, and with the
            // switch off nothing at all may be played.
            EXPECT_EQ(effects(), soundOn ? c.expected : std::vector<std::string>{});
        }
    }
}

TEST_F(ActionViewTest, AChiSaysOneOfItsTwoWords)
{
    std::vector<std::string> words;
    // Twelve seeds are tried because one draw shows only one word; the counts at the end need both
    // to have come up at least once.
    for (uint32_t seed = 0; seed < 12; ++seed) {
        restart();
        // Replaces the seed 7 that restart() has just set through SetUp(); without it all twelve
        // rounds would say the same word.
        m_pView->setRandomSeed(seed);
        actingSeat(VIEW_SEAT_RIGHT, 0);
        const uint8_t chi[] = {0, 0, 0x03, 1, 0x01, 0x02, 0x03, 0, 0, 0, 0, 0, 0, 0};
        std::memcpy(m_data.ChiCardMessage, chi, sizeof chi);
        startItem(LM_CHI);
        const std::vector<std::string> played = effects();
        ASSERT_EQ(played.size(), 2u);
        // The first effect is the general sound of the item, the second the spoken word.
        words.push_back(played[1]);
    }
    for (const std::string& word : words) EXPECT_TRUE(word == "n_chi.OGG" || word == "n_chi1.OGG") << word;
    EXPECT_NE(std::count(words.begin(), words.end(), "n_chi.OGG"), 0);
    EXPECT_NE(std::count(words.begin(), words.end(), "n_chi1.OGG"), 0);
}

TEST_F(ActionViewTest, TheWaitingPileHoldsTheMusicUntilTheHandStarts)
{
    m_pView->showPaiDuiAnimate();
    ASSERT_NE(m_pView->getChildByTag(ActionView::kPileTag), nullptr);
    const std::vector<engine::AudioCall> music = audio().callsOf("playBackgroundMusic");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].name, "gameBGM.ogg");
    EXPECT_TRUE(music[0].loop);

    m_data.wBankerView = VIEW_SEAT_LEFT;
    m_data.nCellScore = 250;
    const double stopped = now();
    // False means that a hand really starts, so the pile fades and the deal follows; true is for a
    // restored table, which deals nothing.
    m_pView->stopPaiDuiAnimate(false);
    // The count runs from the start of the test, so it includes what showPaiDuiAnimate() asked for
    // as well as this stop.
    EXPECT_EQ(audio().callsOf("stopBackgroundMusic").size(), 2u);
    EXPECT_EQ(effects(), std::vector<std::string>{"talk2.mp3"});
    engine::Node* marker = m_pView->getChildByTag(ActionView::kBankerMarkerTag);
    ASSERT_NE(marker, nullptr);
    expectNear(marker->getPosition(), action_places::hostIconPos(window(), VIEW_SEAT_LEFT));
    ASSERT_NE(m_pView->getChildByTag(ActionView::kTopBarTag), nullptr);
    EXPECT_TRUE(m_pView->getChildByTag(ActionView::kNoticeBoxTag)->isVisible());

    // The pile fades for 0.6 s and waits 0.2 s before the deal starts.
    stepSeconds(0.8);
    ASSERT_EQ(m_owner.named("deal").size(), 1u);
    EXPECT_NEAR(m_owner.named("deal")[0].at, stopped + 0.8, kTime);
    // 1.2 s after the stop the top bar has finished sliding in and rests at the middle of the
    // window's top edge.
    stepSeconds(0.4);
    expectNear(m_pView->getChildByTag(ActionView::kTopBarTag)->getPosition(),
               engine::Vec2(window().width / 2, window().height));
}

TEST_F(ActionViewTest, ARestoredTableTakesThePileAwayAtOnceAndDealsNothing)
{
    EntityMgr::instance()->m_bSoundOn = false;
    m_pView->showPaiDuiAnimate();
    EXPECT_TRUE(audio().callsOf("playBackgroundMusic").empty());
    m_pView->stopPaiDuiAnimate(true);
    // The music stops whatever the switch says.
    EXPECT_EQ(audio().callsOf("stopBackgroundMusic").size(), 1u);
    // Checked without a step in between: on a restored table the pile goes at once, with no fade.
    EXPECT_EQ(m_pView->getChildByTag(ActionView::kPileTag), nullptr);
    // A second restore does not stack a second bar or marker.
    m_pView->stopPaiDuiAnimate(true);
    stepSeconds(2);
    // Two seconds exceed the 0.8 s after which a starting hand would deal, so an empty list means
    // that no deal was scheduled.
    EXPECT_TRUE(m_owner.named("deal").empty());
    EXPECT_EQ(childrenTagged(ActionView::kTopBarTag).size(), 1u);
}

TEST_F(ActionViewTest, TheBigWinnerNoticeShowsOnlyTheDigitsOfItsText)
{
    tagBigWinnerNotice winner;
    const char text[] = "玩家 lucky7 赢得 12,345 金币";
    std::memcpy(winner.cbNotice, text, sizeof text);
    engine::NotificationCenter::instance().postNotification(notice::MS_UI_BIGWINNER, &winner);
    auto* number = dynamic_cast<engine::LabelTTF*>(
        m_pView->getChildByTag(ActionView::kNoticeBoxTag)->getChildByTag(ActionView::kNoticeNumberTag));
    ASSERT_NE(number, nullptr);
    // The 7 of "lucky7" is kept as well as the amount, and the comma is dropped: 7 and 12,345
    // become 712345.
    EXPECT_EQ(number->getString(), "712345");
    // A notice that fills its whole field has no terminator.
    std::memset(winner.cbNotice, '9', sizeof winner.cbNotice);
    engine::NotificationCenter::instance().postNotification(notice::MS_UI_BIGWINNER, &winner);
    // Every byte is a digit, so the label must hold exactly as many digits as the field has bytes;
    // reading on to a terminator would run past its end.
    EXPECT_EQ(number->getString().size(), sizeof winner.cbNotice);
}

TEST_F(ActionViewTest, TheTopBarButtonsCallTheTable)
{
    m_pView->stopPaiDuiAnimate(true);
    // The buttons are tapped only once the bar has had time to slide in, since the points are
    // worked out from where it is at that moment.
    stepSeconds(0.5);
    engine::Node* bar = m_pView->getChildByTag(ActionView::kTopBarTag);
    ASSERT_NE(bar, nullptr);
    const engine::Size size = bar->getContentSize();
    // Points are given as shares of the bar's size and turned into window positions: 0.8 of the
    // width hits the chat button, 0.2 the leave button.
    tap(bar->convertToWorldSpace(engine::Vec2(0.8f * size.width, 0.6f * size.height)));
    tap(bar->convertToWorldSpace(engine::Vec2(0.2f * size.width, 0.6f * size.height)));
    EXPECT_EQ(m_owner.named("chat").size(), 1u);
    EXPECT_EQ(m_owner.named("leave").size(), 1u);
}

}  // namespace
}  // namespace tovtest
