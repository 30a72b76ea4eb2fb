// The table scene: its record for a new table, the player changes it hands the view, the one
// table that hears the room, and how it is built.

#include "core/Notifications.h"
#include "core/Payloads.h"
#include "core/ScreenHelpers.h"
#include "engine/AudioEngine.h"
#include "engine/NotificationCenter.h"
#include "tests/tov/TableFixture.h"

namespace tovtest {
namespace {

using namespace protocol;

// Drives a table scene through the notification center and the fixture's server messages, then
// reads what came of it in the shared record and in the recording view attached to the table. The
// players are seated before the body of a test runs, but the table is opened by the test itself,
// because some cases first change the room, the view maker or the sound setting. The record is
// reached without going through a table, so it outlives one and shows what creating the next one
// resets.
class SceneControlTest : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        seatPlayers();
    }
    // Fills nothing but the user id and passes the address of a local, so the update has to be
    // handled before postNotification returns; the checks right after each call rely on that too.
    static void playerUpdate(uint32_t userId)
    {
        tagUserBuffer update;
        update.dwUserID = userId;
        engine::NotificationCenter::instance().postNotification(notice::MSG_UI_ANS_PLAYERUPDATE, &update);
    }
};

TEST_F(SceneControlTest, ANewTableStartsFromAClearedRecord)
{
    openTable();
    deal(ordinaryHand(), VIEW_SEAT_LEFT, big(9), 2, 1);
    game(SUB_S_CELL_SCORE, CMD_S_CellScore{0, 50, 0}.encode());
    sendCard(VIEW_SEAT_LEFT, small(3));
    // The second card pushes the first into its owner's discard row, so the rows and the
    // last-discard fields are dirty before the next table is made.
    sendCard(VIEW_SEAT_ME, small(4));
    record().UserIdList = {kLeftUser};
    table().setGiftBoxOpened(true);

    SceneControl& next = openTable();
    const SceneData& d = record();
    EXPECT_EQ(d.wBankerView, NO_VIEW_SEAT);
    EXPECT_EQ(d.wCurrentView, NO_VIEW_SEAT);
    EXPECT_EQ(d.wCardOwnerView, NO_VIEW_SEAT);
    EXPECT_EQ(d.wLastDiscardView, NO_VIEW_SEAT);
    EXPECT_TRUE(d.UserIdList.empty());
    // The hand before leaves its delay and cell score; everything else is zero.
    EXPECT_EQ(d.nPrefetchDelay, 5);
    EXPECT_EQ(d.nCellScore, 50);
    // Comparing the whole record with a fresh one catches a field that the single checks above do
    // not name.
    SceneData zero;
    zero.nPrefetchDelay = 5;
    zero.nCellScore = 50;
    expectSameRecord(zero, d);
    EXPECT_FALSE(next.getGiftBoxOpened());
}

TEST_F(SceneControlTest, ThePlayersOwnSeatIsShownAndEveryPlayerUpdateRefreshesIt)
{
    openTable();
    ASSERT_EQ(view().seatChanges().size(), 1u);
    const SeatChange own = view().seatChanges()[0];
    EXPECT_EQ(own.status, SceneControl::kOwnPanelStatus);
    EXPECT_EQ(own.seat, VIEW_SEAT_ME);
    EXPECT_EQ(own.recordUserId, kMe);
    EXPECT_EQ(own.userId, 0u);
    EXPECT_EQ(own.face, CGlobalMath::getUserFace(3, 1));
    view().clear();

    // Nobody the room knows: nothing, not even the own panel.
    playerUpdate(9999);
    EXPECT_TRUE(view().seatChanges().empty());

    playerUpdate(kLeftUser);
    ASSERT_EQ(view().seatChanges().size(), 2u);
    const SeatChange left = view().seatChanges()[0];
    EXPECT_EQ(left.status, US_PLAY);
    EXPECT_EQ(left.seat, VIEW_SEAT_LEFT);
    EXPECT_EQ(left.recordUserId, kLeftUser);
    EXPECT_EQ(left.userId, kLeftUser);
    EXPECT_EQ(view().seatChanges()[1].seat, VIEW_SEAT_ME);
    EXPECT_EQ(view().seatChanges()[1].userId, 0u);
}

TEST_F(SceneControlTest, WithoutItsUserItemThePlayersSeatShowsWhatTheGlobalRecordKnows)
{
    g_GlobalUnits.getGolbalUserData()->lGold = 777;
    std::strcpy(g_GlobalUnits.getGolbalUserData()->szName, "global me");
    // The room must forget its users before the table opens, since opening already shows the own
    // seat.
    room().reset();
    openTable();
    ASSERT_EQ(view().seatChanges().size(), 1u);
    EXPECT_EQ(view().seatChanges()[0].recordUserId, kMe);
    EXPECT_EQ(view().seatChanges()[0].seat, VIEW_SEAT_ME);
    // The room forgot the left player too: his update shows nothing.
    playerUpdate(kLeftUser);
    EXPECT_EQ(view().seatChanges().size(), 1u);
}

TEST_F(SceneControlTest, OnlyTheNewestTableHearsTheRoomAndAnswersItsViews)
{
    SceneControl& first = openTable();
    RecordingView& firstView = view();
    EXPECT_TRUE(first.isListening());

    // The next hand's table takes the room over as soon as it is made, before it is shown.
    SceneControl* second = SceneControl::create();
    ASSERT_NE(second, nullptr);
    RecordingView& secondView = *static_cast<RecordingView*>(second->getSceneView());
    EXPECT_FALSE(first.isListening());
    EXPECT_EQ(SceneControl::listeningTable(), second);
    firstView.clear();
    secondView.clear();
    deal(ordinaryHand(), VIEW_SEAT_ME, big(9));
    sendCard(VIEW_SEAT_LEFT, small(3));
    // The deal leaves 19 and the sent card makes it 18. Both tables share the record, so a first
    // table that still listened would take off a second card.
    EXPECT_EQ(record().nLeftCardCount, 18);
    EXPECT_TRUE(firstView.messages().empty());
    EXPECT_EQ(secondView.messages(), (std::vector<int>{LM_GAME_START, LM_FIRST_GAME, LM_DISCARD, LM_SEND_CARD}));

    // The outgoing table's views are no longer answered; the new one's are (here with the
    // connection down).
    first.sendLogicMessage(LOGIC_PASS);
    EXPECT_TRUE(firstView.messages().empty());
    second->sendLogicMessage(LOGIC_PASS);
    EXPECT_EQ(secondView.messages().back(), LM_NET_ERROR);

    // A table lets go of the room when it leaves the screen.
    engine::Director::instance().replaceScene(second);
    step();
    EXPECT_TRUE(second->isListening());
    engine::Director::instance().replaceScene(engine::Scene::create());
    step();
    EXPECT_EQ(SceneControl::listeningTable(), nullptr);
    sendCard(VIEW_SEAT_LEFT, small(4));
    // Still 18: with no table listening, the card does not reach the record.
    EXPECT_EQ(record().nLeftCardCount, 18);
}

TEST_F(SceneControlTest, AViewThatCannotBeMadeFailsTheTableAndTheOneBeforeKeepsTheRoom)
{
    SceneControl& first = openTable();
    // A maker that returns null makes create fail, unlike the empty maker of the next test, which
    // gives a working table without a view.
    SceneControl::setViewMaker([]() -> ISceneView* { return nullptr; });
    EXPECT_EQ(SceneControl::create(), nullptr);
    EXPECT_TRUE(first.isListening());
}

TEST_F(SceneControlTest, WithoutAViewTheTableStillFollowsTheHand)
{
    SceneControl::setViewMaker({});
    SceneControl& bare = openTable();
    EXPECT_EQ(bare.getSceneView(), nullptr);
    deal(ordinaryHand(), VIEW_SEAT_ME, big(9));
    playerUpdate(kLeftUser);
    step(9 * 30);  // the connection check finds no connection and tells nobody
    EXPECT_EQ(record().nCardCount[VIEW_SEAT_ME], 20);
}

TEST_F(SceneControlTest, MakingATableTurnsTheGameStatusOnAndPlaysItsSoundWhenSoundIsOn)
{
    engine::AudioEngine& audio = engine::AudioEngine::instance();
    for (bool soundOn : {false, true}) {
        EntityMgr::instance()->m_bSoundOn = soundOn;
        // Status and sound record are cleared in each round, so what is checked can come from this
        // round's table and not from the one before.
        dispatch().setGameStatus(false);
        audio.clearRecord();
        openTable();
        EXPECT_TRUE(dispatch().gameStatus());
        const auto effects = audio.callsOf("playEffect");
        ASSERT_EQ(effects.size(), soundOn ? 1u : 0u);
        if (soundOn) EXPECT_EQ(effects[0].name, "talk19.mp3");
    }
    EntityMgr::instance()->m_bSoundOn = true;
}

TEST_F(SceneControlTest, AMatchOfferOpensTheMatchDialogOverTheTable)
{
    SceneControl& table = openTable();
    engine::NotificationCenter::instance().postNotification(notice::MSG_UI_ANS_MATCH);
    // Counted after an offer made before the test sets a dialog maker, so the one extra child
    // below belongs to the second offer alone.
    const size_t children = table.getChildrenCount();
    engine::Node* dialog = nullptr;
    SceneControl::setMatchDialogMaker([&dialog] { return dialog = engine::Node::create(); });
    engine::NotificationCenter::instance().postNotification(notice::MSG_UI_ANS_MATCH);
    // The maker captures a local by reference, so it is taken out before that local goes out of
    // scope.
    SceneControl::setMatchDialogMaker({});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(table.getChildrenCount(), children + 1);
    EXPECT_EQ(dialog->getParent(), &table);
    EXPECT_EQ(dialog->getZOrder(), SceneControl::kMatchDialogZOrder);
}

}  // namespace
}  // namespace tovtest
