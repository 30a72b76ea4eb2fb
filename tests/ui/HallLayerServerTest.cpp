// The lobby against the project's own login and game servers over loopback, reached the way a
// player reaches it (the start screen's quick start): the requests it sends, byte by byte as
// the login server received them, and the start button's way onto a table.
#include <gtest/gtest.h>

#include "LobbyServerFixture.h"
#include "core/Notifications.h"
#include "net/PacketLayout.h"
#include "tests/session/SessionFixture.h"

namespace {

using uitest::RecordingPopup;
using Bytes = uitest::LobbyServerFixture::Bytes;

class HallLayerServerTest : public uitest::LobbyServerFixture {};

TEST_F(HallLayerServerTest, ANewGuestsLobbyShowsZeroGoldAndRegistersTheGameKind)
{
    MsgDispatch& dispatcher = *EntityMgr::instance()->getMsgDispatch();
    // A fresh dispatcher knows no thresholds yet; the registration brings them.
    dispatcher.onEventTcpLoginRead(CMD_Command{protocol::MDM_GP_USER, protocol::SUB_GP_USER_LEVEL},
                                   protocol::CMD_GP_UserLevelResult{}.encode().data(),
                                   protocol::CMD_GP_UserLevelResult::kSize);
    HallLayer* hall = quickStartToTheLobby();
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(labelText(hall, HallLayer::kGoldLabelTag), "0");
    EXPECT_EQ(labelText(hall, HallLayer::kCouponLabelTag), "0");
    EXPECT_FALSE(dispatcher.isRegistering());

    ASSERT_TRUE(receives(protocol::MDM_GP_USER, protocol::SUB_GP_REGIST_GAME_KIND, 1));
    Bytes expected(8, 0);
    packet::store32(expected.data(), record().dwUserID);
    packet::store16(expected.data() + 4, 500);
    EXPECT_EQ(requests(protocol::MDM_GP_USER, protocol::SUB_GP_REGIST_GAME_KIND), std::vector<Bytes>{expected});
    // The level table came back: 1000 gold is level 1 on the local server.
    ASSERT_TRUE(stepUntil([&] { return dispatcher.getLevelbyScore(1000) == 1; }));
    EXPECT_EQ(dispatcher.getBaseCell(0), 10);

    // An account login is no registration.
    createAccount("returning", 8000);
    ASSERT_NE(quickStartToTheLobby(), nullptr);
    stepFrames(10);
    EXPECT_EQ(requests(protocol::MDM_GP_USER, protocol::SUB_GP_REGIST_GAME_KIND).size(), 1u);
}

TEST_F(HallLayerServerTest, TheFragmentRequestGoesOncePerLogin)
{
    const std::uint32_t userId = createAccount("collector", 8000);
    sessiontest::Notices notices;
    notices.watch(notice::MSG_UI_ANS_LOADDEBRIS);
    notices.watch(notice::MSG_UI_ANS_EXCHAGEHISTORY);
    installRecordingPopups();
    HallLayer* hall = quickStartToTheLobby();
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(labelText(hall, HallLayer::kGoldLabelTag), "8000");

    for (int open = 0; open < 2; ++open) {
        tapNode(menuButton(hall, HallLayer::kExchangeButton));
        lastMade(HallLayer::Popup::ExchangeBox)->setVisible(false);
    }
    ASSERT_TRUE(receives(protocol::MDM_GP_USER, protocol::SUB_GP_EXCHANGE_RECORD_REQ, 1));
    ASSERT_TRUE(stepUntil([&] { return notices.count(notice::MSG_UI_ANS_EXCHAGEHISTORY) == 1; }));
    EXPECT_EQ(notices.count(notice::MSG_UI_ANS_LOADDEBRIS), 1) << "the counts came first";
    stepFrames(10);
    EXPECT_EQ(requests(protocol::MDM_GP_USER, protocol::SUB_GP_EXCHANGE_RECORD_REQ),
              std::vector<Bytes>{userIdBytes(userId)});

    // A new login is a new record: asked again.
    hall = quickStartToTheLobby();
    ASSERT_NE(hall, nullptr);
    tapNode(menuButton(hall, HallLayer::kExchangeButton));
    ASSERT_TRUE(receives(protocol::MDM_GP_USER, protocol::SUB_GP_EXCHANGE_RECORD_REQ, 2));
    EXPECT_EQ(requests(protocol::MDM_GP_USER, protocol::SUB_GP_EXCHANGE_RECORD_REQ),
              std::vector<Bytes>(2, userIdBytes(userId)));
}

// The once-per-login mark follows the request, not the asking: with the login server out of
// reach the request cannot go, and the next opening of the exchange box asks again.
TEST_F(HallLayerServerTest, AFragmentRequestThatCouldNotGoIsAskedAgainNextTime)
{
    const std::uint32_t userId = createAccount("unlucky", 8000);
    installRecordingPopups();
    HallLayer* hall = quickStartToTheLobby();
    ASSERT_NE(hall, nullptr);
    MsgDispatch& dispatcher = *EntityMgr::instance()->getMsgDispatch();
    dispatcher.ClearNetLink();
    pointAtNoServer();

    tapNode(menuButton(hall, HallLayer::kExchangeButton));
    lastMade(HallLayer::Popup::ExchangeBox)->setVisible(false);
    ASSERT_TRUE(stepUntil([&] { return record().cbDebrisRequested == 0; }));
    EXPECT_EQ(dispatcher.loginState(), LOGIN_STATE_NONE);

    build_settings::overrideLoginServer("127.0.0.1", host.loginPort());
    tapNode(menuButton(hall, HallLayer::kExchangeButton));
    ASSERT_TRUE(receives(protocol::MDM_GP_USER, protocol::SUB_GP_EXCHANGE_RECORD_REQ, 1));
    EXPECT_TRUE(stepUntil([&] { return record().cbDebrisRequested == 1; }));
    EXPECT_EQ(requests(protocol::MDM_GP_USER, protocol::SUB_GP_EXCHANGE_RECORD_REQ),
              std::vector<Bytes>{userIdBytes(userId)});
}

TEST_F(HallLayerServerTest, WithGoldTheStartButtonReplacesTheLobbyAndTheWorkerLogsInAndQueues)
{
    installTableScreens();
    ASSERT_NE(pressInTheLobbyOf("starter", 8000, HallLayer::kStartButton), nullptr);
    const std::uint32_t userId = record().dwUserID;
    ASSERT_NE(tableScene, nullptr);
    stepFrames(1);
    EXPECT_EQ(director().getRunningScene(), tableScene);
    // Seated means the server took both the login and the queue request.
    EXPECT_TRUE(stepUntil([&] { return seatedOnTheServer(userId); }));
    EXPECT_TRUE(stepUntil([] { return EntityMgr::instance()->getRoomFrame()->getMeChairID() != USER_NO_CHAIR; }));
}

TEST_F(HallLayerServerTest, WithoutGoldTheStartButtonConnectsNowhere)
{
    installTableScreens();
    HallLayer* hall = pressInTheLobbyOf("penniless", 0, HallLayer::kStartButton);
    ASSERT_NE(hall, nullptr);
    stepFrames(30);
    EXPECT_EQ(levelChangeShown, 1);
    EXPECT_EQ(tableScene, nullptr);
    EXPECT_EQ(runningLobby(), hall);
    EXPECT_EQ(onlineOnTheGameServer(), 0u);
    EXPECT_EQ(EntityMgr::instance()->getMsgDispatch()->loginState(), LOGIN_STATE_NONE);
}

TEST_F(HallLayerServerTest, TheChargeBoxMakesSureTheGameServerKnowsThePlayer)
{
    installRecordingPopups();
    HallLayer* hall = pressInTheLobbyOf("shopper", 8000, HallLayer::kShopButton);
    ASSERT_NE(hall, nullptr);
    const std::uint32_t userId = record().dwUserID;
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kChargeBox);
    EXPECT_TRUE(stepUntil([&] { return onlineOnTheGameServer() == 1; }));
    stepFrames(10);
    EXPECT_FALSE(seatedOnTheServer(userId)) << "logged in, not queued";
}

}  // namespace
