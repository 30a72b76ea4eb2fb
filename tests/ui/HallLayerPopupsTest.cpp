// The lobby's popups and its way to the table, with recording popups in place of the real
// ones and no server: how each is opened, what the lobby hands the exchange box, and the start
// button's two roads.
#include <gtest/gtest.h>

#include "HallLayerFixture.h"
#include "core/GameServer.h"
#include "core/Notifications.h"
#include "core/Payloads.h"
#include "tests/net/Loopback.h"

namespace {

using uitest::LobbyPlayer;
using uitest::RecordingPopup;

// Logs a player in with no server to reach and leaves popup factories and table screens empty, so
// a test installs what it needs and can also see what the lobby does without them.
class HallLayerPopupsTest : public uitest::HallLayerFixture {
protected:
    void SetUp() override
    {
        pointAtNoServer();
        HallLayerFixture::SetUp();
        logIn(LobbyPlayer());
    }
    static void post(const char* name, engine::Ref* payload = nullptr)
    {
        engine::NotificationCenter::instance().postNotification(name, payload);
    }
    // The exchange box as the exchange button leaves it, its opening calls forgotten.
    RecordingPopup* openExchangeBox(HallLayer* hall)
    {
        // Recording popups must be installed first, or the button builds nothing that lastMade can
        // find and the result is null. Clearing the calls drops the opening ResetTouchLel, so a
        // test sees just what its own messages cause.
        tapNode(menuButton(hall, HallLayer::kExchangeButton));
        RecordingPopup* box = lastMade(HallLayer::Popup::ExchangeBox);
        if (box) box->calls.clear();
        return box;
    }

    // Ties a lobby button to the popup it builds, the tag it is filed under, whether the popup's
    // own layer takes touches once open, and the name used in the log.
    struct PopupButton {
        HallLayer::Popup popup;
        int button;
        int tag;
        bool pagesTakeTouches;
        const char* name;
    };
    static constexpr PopupButton kPopupButtons[] = {
        {HallLayer::Popup::FreeReward, HallLayer::kRewardButton, HallLayer::kFreeReward, false, "free-reward panel"},
        {HallLayer::Popup::ChargeBox, HallLayer::kShopButton, HallLayer::kChargeBox, true, "charge box"},
        {HallLayer::Popup::ExchangeBox, HallLayer::kExchangeButton, HallLayer::kExchangeBox, true, "exchange box"},
    };
};

TEST_F(HallLayerPopupsTest, APopupThatCannotBeBuiltOnlyLogsItsButton)
{
    for (const PopupButton& button : kPopupButtons) HallLayer::setPopupFactory(button.popup, [] { return nullptr; });
    HallLayer* hall = openLobby();
    // Counted before the presses, so a leftover child from a failed opening shows as a difference.
    const std::size_t children = hall->getChildrenCount();
    for (const PopupButton& button : kPopupButtons) {
        log.clear();
        tapNode(menuButton(hall, button.button));
        stepFrames(kPopInFrames);
        EXPECT_EQ(hall->getChildrenCount(), children) << button.name;
        EXPECT_EQ(hall->getOpenPopup(), HallLayer::kNoPopup);
        EXPECT_EQ(log.count(std::string(button.name) + " could not be built"), 1u);
    }
}

TEST_F(HallLayerPopupsTest, EachButtonOpensItsPopupOverTheLobbyAndReplacesAnEarlierOne)
{
    installRecordingPopups();
    HallLayer* hall = openLobby();
    for (const PopupButton& button : kPopupButtons) {
        SCOPED_TRACE(button.name);
        // The second press finds the first popup still attached under the tag, though hidden, and
        // must replace it rather than add another.
        for (int press = 0; press < 2; ++press) {
            tapNode(menuButton(hall, button.button));
            RecordingPopup* popup = lastMade(button.popup);
            ASSERT_NE(popup, nullptr);
            EXPECT_EQ(hall->getChildByTag(button.tag), popup);
            // Looking up a tag gives one child, so a duplicate would go unnoticed; counting the
            // children with that tag finds it.
            std::size_t underTag = 0;
            for (engine::Node* child : hall->getChildren()) underTag += child->getTag() == button.tag;
            EXPECT_EQ(underTag, 1u) << "the earlier one goes";
            EXPECT_EQ(popup->getZOrder(), 2);
            EXPECT_EQ(hall->getOpenPopup(), button.tag);
            EXPECT_EQ(popup->isTouchEnabled(), button.pagesTakeTouches);
            // Asked of every popup that answers the lobby's touch interface, once it is in place.
            EXPECT_EQ(popup->calls, std::vector<std::string>{"ResetTouchLel"});
            // The popup starts at scale 0 and grows to full size over the following frames, which
            // is why the scale is read both before and after stepping them.
            EXPECT_EQ(popup->getScale(), 0);
            stepFrames(kPopInFrames);
            EXPECT_FLOAT_EQ(popup->getScale(), 1);
            // The popup covers the buttons; it is put back out of the way for the next press.
            popup->setVisible(false);
        }
    }
}

TEST_F(HallLayerPopupsTest, TheGiftBoxsExchangeButtonOpensTheNextLobbysExchangeBoxHalfASecondIn)
{
    installRecordingPopups();
    // The flag is set before the lobby exists, and the lobby takes it while being opened. It is
    // cleared at once, not when the box appears, so a lobby opened later does not repeat the
    // request.
    HallLayer::s_bOpenExchangeBox = true;
    HallLayer* hall = openLobby();
    EXPECT_FALSE(HallLayer::s_bOpenExchangeBox);
    // Opening the lobby already stepped one frame, so this check comes after 14 frames and the
    // next after 17; the half second lies between them.
    stepFrames(13);
    EXPECT_EQ(hall->getChildByTag(HallLayer::kExchangeBox), nullptr);
    stepFrames(3);
    EXPECT_NE(hall->getChildByTag(HallLayer::kExchangeBox), nullptr);
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kExchangeBox);

    // Only that one lobby.
    hall = openLobby();
    // Well past the 17 frames by which the first lobby had its box.
    stepFrames(30);
    EXPECT_EQ(hall->getChildByTag(HallLayer::kExchangeBox), nullptr);
}

TEST_F(HallLayerPopupsTest, FragmentAndHistoryRepliesReachAVisibleExchangeBox)
{
    installRecordingPopups();
    HallLayer* hall = openLobby();
    RecordingPopup* box = openExchangeBox(hall);
    ASSERT_NE(box, nullptr);
    for (const bool visible : {true, false}) {
        box->setVisible(visible);
        box->calls.clear();
        // Reset in both rounds, so the 1 read below comes from this round's reply and not from the
        // earlier one.
        record().cbDebrisRequested = 0;
        post(notice::MSG_UI_ANS_LOADDEBRIS);
        post(notice::MSG_UI_ANS_EXCHAGEHISTORY);
        EXPECT_EQ(record().cbDebrisRequested, 1) << "the counts are in, whoever asked";
        // The visible box gets one call per message, in the order posted. The hidden box gets
        // none, although the record was updated just the same.
        EXPECT_EQ(box->calls,
                  visible ? std::vector<std::string>({"UpdateTableView 0", "UpdateExchangeRecord"})
                          : std::vector<std::string>{});
    }
}

// An accepted reply lowers one kind by ten times its count: kind 3 with count 2 goes from 100 to
// 80, kind 10 with count 1 to 90. Kinds run from 0 to 10, so 11 and 255 must be turned away before
// the record's array is indexed. Whatever the outcome, the reply ends the pending exchange and its
// message is shown.
TEST_F(HallLayerPopupsTest, AFragmentExchangeReplyLowersItsKindOnlyWhenTheKindExists)
{
    installRecordingPopups();
    HallLayer* hall = openLobby();
    RecordingPopup* box = openExchangeBox(hall);
    ASSERT_NE(box, nullptr);
    const struct {
        std::uint8_t result;
        std::uint8_t kind;
        std::uint8_t count;
        int loweredKind;  // -1: none
    } cases[] = {
        {0, 3, 2, 3},  // 3 lowered by 20
        {0, 10, 1, 10},  // the last kind
        {0, 11, 1, -1},  // past the record's eleven kinds: refused
        {0, 255, 9, -1}, {1, 3, 2, -1},  // a refused exchange changes nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.result) << " " << int(c.kind) << " " << int(c.count));
        // Every kind starts again from 100, so one case's lowering does not carry over into the
        // next.
        for (std::size_t kind = 0; kind < tagGlobalUserData::kDebrisKinds; ++kind) record().lDebris[kind] = 100;
        box->calls.clear();
        box->setVisible(false);
        // Raised as if an exchange were under way; otherwise finding it lowered afterwards would
        // prove nothing.
        LobbyExchangeBox::m_bProcessFlag = true;
        tagExchangeDebrisObj reply;
        reply.cbResult = c.result;
        reply.cbValue1 = c.kind;
        reply.cbValue2 = c.count;
        std::snprintf(reply.szMessage, sizeof reply.szMessage, "exchanged");
        post(notice::MSG_UI_ANS_EXCHAGEDEBRIS, &reply);
        // Goes through all kinds, not just the one named in the reply, to catch a write to a
        // neighbouring entry.
        for (std::size_t kind = 0; kind < tagGlobalUserData::kDebrisKinds; ++kind)
            EXPECT_EQ(record().lDebris[kind], int(kind) == c.loweredKind ? 100 - 10 * c.count : 100) << kind;
        EXPECT_FALSE(LobbyExchangeBox::m_bProcessFlag);
        EXPECT_EQ(box->calls, std::vector<std::string>{"DisplayExchangeResult exchanged"}) << "shown even hidden";
    }
    // The log is not cleared between cases, so the two lines are those of kinds 11 and 255; the
    // reply with result 1 adds none.
    EXPECT_EQ(log.count("fragment exchange of unknown kind"), 2u);

    // A reply without its payload is not a reply.
    LobbyExchangeBox::m_bProcessFlag = true;
    box->calls.clear();
    // Posted with a null payload. The flag must stay raised and the box must hear nothing, as no
    // exchange has been answered.
    post(notice::MSG_UI_ANS_EXCHAGEDEBRIS);
    EXPECT_TRUE(LobbyExchangeBox::m_bProcessFlag);
    EXPECT_TRUE(box->calls.empty());
}

TEST_F(HallLayerPopupsTest, ACouponExchangeReplyRefreshesTheGoldAndReachesAVisibleBox)
{
    installRecordingPopups();
    HallLayer* hall = openLobby();
    RecordingPopup* box = openExchangeBox(hall);
    ASSERT_NE(box, nullptr);
    MsgDispatch& dispatcher = *EntityMgr::instance()->getMsgDispatch();
    const struct {
        std::uint32_t result;
        bool visible;
    } cases[] = {{0, true}, {0, false}, {7, true}};
    // Goes up by one per case, so the replies carry 3001, 3002 and 3003 and a stale label cannot
    // pass for a fresh one. The third is refused, so 3002 must stay.
    std::int32_t gold = 3000;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.result << (c.visible ? " visible" : " hidden"));
        box->setVisible(c.visible);
        box->calls.clear();
        LobbyExchangeBox::m_bProcessFlag = true;
        // Taken before the reply, as the values a refused exchange has to leave in place.
        const std::int32_t before = record().lGold;
        const std::int32_t ownBefore = ownUser()->lGold;
        // As the login server's reply arrives: the dispatcher updates the record and posts.
        protocol::CMD_GP_ChargeResult reply;
        reply.dwResult = c.result;
        reply.lGold = ++gold;
        reply.lCoupon = 5;
        reply.szMessage = "ok";
        const std::vector<std::uint8_t> bytes = reply.encode();
        // Goes in as encoded bytes rather than as a posted message, so the record is updated
        // before the lobby hears of it, and the test covers that order too.
        dispatcher.onEventTcpLoginRead(CMD_Command{protocol::MDM_GP_USER, protocol::SUB_GP_CHARGE_RESULT}, bytes.data(),
                                       bytes.size());
        const std::int32_t shown = c.result == 0 ? gold : before;
        EXPECT_EQ(labelText(hall, HallLayer::kGoldLabelTag), std::to_string(shown));
        // The player's user item is a separate copy of the gold, and it must follow the record or
        // the two would disagree.
        EXPECT_EQ(ownUser()->lGold, c.result == 0 ? gold : ownBefore);
        EXPECT_FALSE(LobbyExchangeBox::m_bProcessFlag);
        // Visibility decides this, not the result: the refused reply with result 7 still reaches
        // the visible box.
        EXPECT_EQ(box->calls.size(), c.visible ? 1u : 0u);
        // The coupon checks hold for accepted replies, which replace the player's 42 coupons by 5.
        if (c.result != 0) continue;
        EXPECT_EQ(labelText(hall, HallLayer::kCouponLabelTag), "5");
        EXPECT_EQ(ownUser()->lCoupon, 5);
    }
}

TEST_F(HallLayerPopupsTest, WithTooLittleGoldTheStartButtonOnlyShowsTheBankruptcyScreen)
{
    LobbyPlayer poor;
    // One below 1000, the lowest threshold in the fixture's level table.
    poor.gold = 999;  // below the first room
    // Replaces the player SetUp logged in, and must come before the lobby is opened.
    logIn(poor);
    HallLayer* hall = openLobby();
    tapNode(menuButton(hall, HallLayer::kStartButton));
    // No table screens are installed yet, so the lobby can do no more than log that the screen is
    // missing.
    EXPECT_EQ(log.count("level-change screen is not built yet"), 1u);

    installTableScreens();
    tapNode(menuButton(hall, HallLayer::kStartButton));
    // The start message takes the same road as the button, gold check included, so the two
    // together show the screen twice.
    post(notice::MSG_UI_ANS_STARTGAME);
    stepFrames(5);
    EXPECT_EQ(levelChangeShown, 2);
    EXPECT_EQ(tableScene, nullptr);
    EXPECT_EQ(runningLobby(), hall);
    // The gold is checked before any connect; a player turned away here has not touched the
    // network.
    EXPECT_EQ(EntityMgr::instance()->getMsgDispatch()->loginState(), LOGIN_STATE_NONE) << "no connect";
    EXPECT_EQ(log.count("connectGameServer"), 0u);
}

TEST_F(HallLayerPopupsTest, WithGoldTheStartButtonReplacesTheLobbyByTheTableOnce)
{
    HallLayer* hall = openLobby();
    // Without a factory for the table scene the press leaves the lobby running, and the start can
    // be tried again below.
    tapNode(menuButton(hall, HallLayer::kStartButton));
    stepFrames(1);
    EXPECT_EQ(runningLobby(), hall);
    EXPECT_EQ(log.count("table scene is not built yet"), 1u);

    installTableScreens();
    engine::AudioEngine::instance().clearRecord();
    tapNode(menuButton(hall, HallLayer::kStartButton));
    // Kept because the factory overwrites tableScene when it runs again; comparing the two later
    // reveals a second table.
    engine::Scene* table = tableScene;
    ASSERT_NE(table, nullptr);
    // A second start (the button again, or the chest's start) before the table is in.
    post(notice::MSG_UI_ANS_STARTGAME);
    // Until the next frame the old lobby is still running and still gets keys. Back must not bring
    // in the start screen over the table or stop the music a second time.
    pressBack();
    EXPECT_EQ(tableScene, table) << "one table scene";
    EXPECT_EQ(engine::AudioEngine::instance().callsOf("stopBackgroundMusic").size(), 1u);
    stepFrames(1);
    EXPECT_EQ(director().getRunningScene(), table);
    // The connect is the session worker's; nothing listens, so it ends at once.
    EXPECT_TRUE(stepUntil([&] { return log.count("network faild") == 1; }));
    // A few more frames give a second connect, had one been queued, time to show in the log before
    // the count.
    stepFrames(5);
    EXPECT_EQ(log.count("connectGameServer"), 1u) << "one connect";
}

// A login server and a game server that never answer a connect (each connect would wait out
// its time-out): every network call of the lobby hands its connect to the session worker and
// returns, and the frames go on while the first connect still waits.
TEST_F(HallLayerPopupsTest, NoRequestOfTheLobbyWaitsForAServerThatDoesNotAnswer)
{
    nettest::BlackHole silentLogin;
    nettest::BlackHole silentGame;
    // Takes the place of the unreachable address set in SetUp: there a connect fails at once, here
    // it hangs.
    build_settings::overrideLoginServer("127.0.0.1", static_cast<std::uint16_t>(silentLogin.port()));
    tagGameServer listed;
    listed.wKindID = build_settings::GAME_KIND_ID;
    listed.wServerPort = static_cast<std::uint16_t>(silentGame.port());
    // The address is stored in network byte order, hence htonl.
    listed.dwServerAddr = htonl(INADDR_LOOPBACK);
    MsgDispatch& dispatcher = *EntityMgr::instance()->getMsgDispatch();
    const std::vector<std::uint8_t> list = listed.encode();
    // The lobby learns of the game server from the login server's list, so the entry is handed to
    // the dispatcher in encoded form.
    dispatcher.onSocketMainServerList(CMD_Command{protocol::MDM_GP_SERVER_LIST, protocol::SUB_GP_LIST_SERVER},
                                      list.data(), list.size());
    installRecordingPopups();
    installTableScreens();
    HallLayer* hall = openLobby();

    // Opening the box is what sends the request. It is hidden right away so that it does not cover
    // the buttons pressed next.
    openExchangeBox(hall)->setVisible(false);  // the fragment request
    EXPECT_TRUE(dispatcher.isSessionWorkerBusy()) << "its connect is the worker's";
    EXPECT_NE(record().cbDebrisRequested, 1) << "not asked until the request went out";
    const std::uint8_t exchange[76] = {};
    // True means the data was accepted for sending, not that it went out; the connect ahead of it
    // is still waiting.
    EXPECT_TRUE(
        HallLayer::SendDataToLoginServer(protocol::MDM_GP_USER, protocol::SUB_GP_CHARGE, exchange, sizeof exchange))
        << "queued behind the connect";
    tapNode(menuButton(hall, HallLayer::kShopButton));
    lastMade(HallLayer::Popup::ChargeBox)->setVisible(false);
    tapNode(menuButton(hall, HallLayer::kStartButton));
    // The table scene is made during the press itself, although neither server has answered.
    ASSERT_NE(tableScene, nullptr);

    // Real time passes over the frames; the first connect is still waiting.
    stepUntil([] { return false; }, 300);
    EXPECT_EQ(director().getRunningScene(), tableScene);
    EXPECT_TRUE(dispatcher.isSessionWorkerBusy());
    // The start's connect stands in line behind the login connect on the same worker, so its log
    // line must not have appeared yet.
    EXPECT_EQ(log.count("connectGameServer"), 0u) << "the game connects wait their turn";
}

}  // namespace
