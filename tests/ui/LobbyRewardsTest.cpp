// The reward screens in the real lobby, against the local servers: the new-player chest after a
// registration, the bankruptcy screen from the start button and from the free-reward panel with
// the relief gold, the phone binding inside the panel, the demotion after a table, and the
// lobby's back key through every marker these screens own.
#include <gtest/gtest.h>

#include "RewardFixture.h"
#include "engine/TextFieldTTF.h"
#include "tov/LevelChange.h"
#include "ui/BindingPhone.h"
#include "ui/FreeReward.h"
#include "ui/HallLayer.h"
#include "ui/OpenGiftBox.h"
#include "ui/RegisterGetGift.h"
#include "ui/StartLayer.h"

namespace {

class LobbyRewardsTest : public uitest::RewardFixture {
protected:
    void configure(zipai_server::ServerHostOptions& options) override
    {
        RewardFixture::configure(options);
        playSilentTurnsAtOnce(options);
    }
    static bool startScreenIsIn()
    {
        engine::Scene* running = director().getRunningScene();
        return running && running->getChildrenCount() == 1 && dynamic_cast<StartLayer*>(running->getChildren()[0]);
    }
    static void tapLobbyButton(const HallLayer* hall, int button)
    {
        tapNode(hall->getChildByTag(HallLayer::kMenuTag)->getChildByTag(button));
    }
    static LevelChange* levelScreen(const engine::Node* holder, int tag)
    {
        return dynamic_cast<LevelChange*>(holder->getChildByTag(tag));
    }
    static void back()
    {
        pressBack();
        stepFrames(1);
    }
    void watchRelief() { notices.watch(notice::MSG_UI_DAY_GLOD_GET); }
    bool reliefAnswered()
    {
        return stepUntil([&] { return notices.count(notice::MSG_UI_DAY_GLOD_GET) == 1; });
    }

    sessiontest::Notices notices;
};

TEST_F(LobbyRewardsTest, ANewGuestsChestOpensAtATouchAndTheLobbyShowsTheGoldTheStoreHolds)
{
    sessiontest::Notices registered;
    registered.watch(notice::MSG_UI_ANS_REGSUCC);
    ASSERT_TRUE(session_connect::registerAccount("freshguest", "pw4321", 23, 2, false));
    ASSERT_TRUE(stepUntil([&] { return registered.count(notice::MSG_UI_ANS_REGSUCC) == 1; }));
    const auto guest = host.store().findByName("freshguest");
    ASSERT_TRUE(guest);

    HallLayer* hall = openLobby();
    EXPECT_EQ(goldShown(), "0");
    auto* chest = dynamic_cast<RegisterGetGift*>(hall->getChildByTag(HallLayer::kNewPlayerChest));
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kNewPlayerChest);
    press(chest, "baoxiang0.png");
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kChestOpenedByBackKey);
    back();  // during the shake: nothing opens a second time
    EXPECT_FALSE(startScreenIsIn());
    stepFrames(75);
    EXPECT_EQ(goldShown(), std::to_string(guest->gold));
    stepFrames(15);
    auto* reward = dynamic_cast<RegisterGetGift*>(hall->getChildByTag(HallLayer::kNewPlayerReward));
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(hall->getChildByTag(HallLayer::kNewPlayerChest), nullptr);
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kNewPlayerReward);
    EXPECT_TRUE(showsText(reward, std::to_string(guest->gold) + " " + uitest::text("t56")));
    EXPECT_TRUE(showsText(reward, std::to_string(guest->coupons) + " " + uitest::text("t57")));

    back();  // the reward closes
    EXPECT_EQ(hall->getChildByTag(HallLayer::kNewPlayerReward), nullptr);
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kNoPopup);
}

TEST_F(LobbyRewardsTest, TheBackKeyOpensTheChestAndAnotherPressDoesNothingUntilTheRewardShows)
{
    createAndLogIn("keyopener", 3000);
    EntityMgr::instance()->getMsgDispatch()->setRegistering(true);
    HallLayer* hall = openLobby();
    back();
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kChestOpenedByBackKey);
    auto* chest = dynamic_cast<RegisterGetGift*>(hall->getChildByTag(HallLayer::kNewPlayerChest));
    ASSERT_NE(chest, nullptr);
    EXPECT_TRUE(chest->isOpening());
    back();
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kChestOpenedByBackKey);
    EXPECT_FALSE(startScreenIsIn());
    stepFrames(90);
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kNewPlayerReward);
    ASSERT_NE(hall->getChildByTag(HallLayer::kNewPlayerReward), nullptr);
    press(hall->getChildByTag(HallLayer::kNewPlayerReward), "haodebukeqi.png");
    // The OK button asks the lobby for a game: the player has a room, and the table is not
    // built into this module's tests.
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kNewPlayerReward);
}

TEST_F(LobbyRewardsTest, TheStartButtonOfABankruptPlayerShowsTheScreenWhoseBackKeyAsksForTheReliefOnce)
{
    const std::uint32_t userId = createAndLogIn("brokeplayer", 300);
    watchRelief();
    HallLayer* hall = openLobby();
    tapLobbyButton(hall, HallLayer::kStartButton);
    hall->EnterGame();  // asked again (the screen holds every touch): still one screen
    stepFrames(1);
    LevelChange* screen = levelScreen(hall, HallLayer::kBankruptcy);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getZOrder(), 100);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kBankruptcy);
    std::size_t screens = 0;
    for (engine::Node* child : hall->getChildren()) screens += dynamic_cast<LevelChange*>(child) != nullptr;
    EXPECT_EQ(screens, 1u);

    back();  // asks for the relief; the marker stays
    back();  // asks nothing more while the answer is on its way
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kBankruptcy);
    ASSERT_TRUE(reliefAnswered());
    stepFrames(30);
    EXPECT_EQ(notices.count(notice::MSG_UI_DAY_GLOD_GET), 1);
    const std::int32_t granted = 300 + economy().reliefGold;
    EXPECT_EQ(stored(userId).gold, granted);
    EXPECT_EQ(screen->target(), LevelChange::TARGET_RELIEF_GRANTED);

    // With gold again, the back key closes the screen for the lobby, which shows the gold; the
    // next one leaves for the start screen.
    back();
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kNoPopup);
    EXPECT_EQ(goldShown(), std::to_string(granted));
    EXPECT_EQ(notices.count(notice::MSG_UI_DAY_GLOD_GET), 1);
    back();
    EXPECT_TRUE(startScreenIsIn());
}

TEST_F(LobbyRewardsTest, PlayingFromTheFreeRewardPanelWithoutARoomAndTheBackKeyThroughItsMarkers)
{
    const std::uint32_t userId = createAndLogIn("panelpauper", 300);
    watchRelief();
    HallLayer* hall = openLobby();
    tapLobbyButton(hall, HallLayer::kRewardButton);
    stepFrames(kPopInFrames);
    auto* panel = dynamic_cast<FreeReward*>(hall->getChildByTag(HallLayer::kFreeReward));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kFreeReward);

    for (engine::MenuItem* item : itemsUnder(panel->frame()))
        if (item->getTag() == FreeReward::kPlayButton) tapNode(item);
    LevelChange* screen = levelScreen(hall, HallLayer::kBankruptcy);
    ASSERT_NE(screen, nullptr);
    EXPECT_GT(screen->getZOrder(), panel->getZOrder());
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kBankruptcyFromFreeReward);

    back();  // asks for the relief, as the back key's
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kReliefAskedByBackKey);
    EXPECT_EQ(LevelChange::m_fromView, LevelChange::kFromBackKey);
    ASSERT_TRUE(reliefAnswered());
    EXPECT_EQ(stored(userId).gold, 300 + economy().reliefGold);
    EXPECT_EQ(screen->target(), LevelChange::TARGET_RELIEF_GRANTED);

    back();  // the screen goes, the panel is next
    EXPECT_EQ(hall->getChildByTag(HallLayer::kBankruptcy), nullptr);
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kFreeReward);
    back();  // the panel goes
    EXPECT_EQ(hall->getChildByTag(HallLayer::kFreeReward), nullptr);
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kNoPopup);
    EXPECT_FALSE(startScreenIsIn());
    back();
    EXPECT_TRUE(startScreenIsIn());
}

TEST_F(LobbyRewardsTest, APhoneBoundInsideThePanelRewardsOnceAndTheBackKeyClosesDialogThenPanel)
{
    const std::uint32_t userId = createAndLogIn("lobbybinder", 3000);
    HallLayer* hall = openLobby();
    tapLobbyButton(hall, HallLayer::kRewardButton);
    stepFrames(kPopInFrames);
    auto* panel = dynamic_cast<FreeReward*>(hall->getChildByTag(HallLayer::kFreeReward));
    ASSERT_NE(panel, nullptr);
    const auto openBinding = [&] {
        for (engine::MenuItem* item : itemsUnder(panel->frame()))
            if (item->getTag() == FreeReward::kBindButton) tapNode(item);
        stepFrames(kPopInFrames);
        return dynamic_cast<BindingPhone*>(panel->getChildByTag(HallLayer::kPhoneBinding));
    };

    BindingPhone* binding = openBinding();
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kPhoneBinding);
    back();  // the visible dialog closes, the panel stays
    EXPECT_EQ(panel->getChildByTag(HallLayer::kPhoneBinding), nullptr);
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kFreeReward);

    binding = openBinding();
    ASSERT_NE(binding, nullptr);
    binding->firstField()->setString("15012345678");
    binding->secondField()->setString("15012345678");
    sessiontest::Notices bound;
    bound.watch(notice::MSG_UI_BIND_CELLPHONE);
    binding->BindingShoujiqueding(nullptr);
    ASSERT_TRUE(stepUntil([&] { return bound.count(notice::MSG_UI_BIND_CELLPHONE) == 1; }));
    stepFrames(40);
    const std::int32_t rewarded = 3000 + economy().phoneBindReward;
    EXPECT_EQ(stored(userId).gold, rewarded);
    EXPECT_EQ(goldShown(), std::to_string(rewarded));
    auto* message = dynamic_cast<engine::TextFieldTTF*>(hall->getChildByTag(HallLayer::kBindMessageTag));
    ASSERT_NE(message, nullptr);
    EXPECT_FALSE(message->getPlaceHolder().empty());
    EXPECT_FALSE(binding->isVisible());
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kPhoneBinding);  // a sent binding only hides it

    back();  // the dialog is hidden: the whole panel goes
    EXPECT_EQ(hall->getChildByTag(HallLayer::kFreeReward), nullptr);
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kNoPopup);
}

TEST_F(LobbyRewardsTest, ALobbyOpenedFromATableAfterADemotionShowsItAndTheBackKeyClosesIt)
{
    createAndLogIn("demoted", 3000);
    g_GlobalUnits.m_nLevelNoticeKind = 7;
    HallLayer* hall = openLobby(1);
    LevelChange* screen = levelScreen(hall, HallLayer::kLevelDemotion);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kLevelDemotion);
    back();
    EXPECT_EQ(hall->getChildByTag(HallLayer::kLevelDemotion), nullptr);
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kNoPopup);
    EXPECT_FALSE(startScreenIsIn());

    // Promoted: the lobby shows nothing, as a table shows the promotion itself.
    g_GlobalUnits.m_nLevelNoticeKind = 6;
    HallLayer* next = openLobby(1);
    EXPECT_EQ(next->getChildByTag(HallLayer::kLevelPromotion), nullptr);
    EXPECT_EQ(next->getOpenPopup(), HallLayer::kNoPopup);
}

TEST_F(LobbyRewardsTest, HandsThatLowerThePlayersRoomLeadToTheDemotionOrTheBankruptcyScreen)
{
    // A hand at the game server, which plays the silent player's turns; its charge alone lowers
    // the gold of a player who starts on a threshold. Then the table's way back to the lobby,
    // with the level hint.
    const auto playAHandAndLeave = [&](std::uint32_t userId) -> HallLayer* {
        const std::int32_t before = stored(userId).gold;
        if (!session_connect::enterGameServer()) return nullptr;
        if (!stepUntil([&] { return stored(userId).gold < before && record().lGold == stored(userId).gold; }, 30000))
            return nullptr;
        dispatch().closeGameSocket();
        return openLobby(1);
    };

    // From the second room to the first: the server's notice, and the demotion screen.
    const std::uint32_t climber = createAndLogIn("slipping", economy().levelThresholds[1]);
    HallLayer* hall = playAHandAndLeave(climber);
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(g_GlobalUnits.m_nLevelNoticeKind, 7);
    LevelChange* demoted = levelScreen(hall, HallLayer::kLevelDemotion);
    ASSERT_NE(demoted, nullptr);
    EXPECT_EQ(demoted->target(), LevelChange::TARGET_DEMOTION);
    pressClose(demoted);
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kNoPopup);

    // Below the first room: no room to be demoted to, so the bankruptcy screen and the relief.
    g_GlobalUnits.m_nLevelNoticeKind = 0;
    const std::uint32_t faller = createAndLogIn("falling", economy().levelThresholds[0]);
    watchRelief();
    hall = playAHandAndLeave(faller);
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(g_GlobalUnits.m_nLevelNoticeKind, 0);
    LevelChange* bankrupt = levelScreen(hall, HallLayer::kBankruptcy);
    ASSERT_NE(bankrupt, nullptr);
    EXPECT_EQ(bankrupt->target(), LevelChange::TARGET_BANKRUPTCY);
    const std::int32_t left = stored(faller).gold;
    back();
    ASSERT_TRUE(reliefAnswered());
    EXPECT_EQ(stored(faller).gold, left + economy().reliefGold);
    EXPECT_EQ(bankrupt->target(), LevelChange::TARGET_RELIEF_GRANTED);
}

TEST_F(LobbyRewardsTest, TheGiftBoxsExchangeButtonLeavesTheTableForALobbyThatOpensItsExchangeBox)
{
    createAndLogIn("exchanger", 3000);
    dispatch().ensureGameConnection();
    ASSERT_TRUE(stepUntil([] { return !dispatch().isSessionWorkerBusy() && dispatch().gameSock().isConectServer(); }));
    OpenGiftBox* box = OpenGiftBox::intWith(true, {});
    ASSERT_NE(box, nullptr);
    table->addChild(box);
    stepFrames(1);
    const std::vector<std::uint8_t> bytes =
        protocol::CMD_GR_OpenGiftBoxOk{protocol::GIFT_REWARD_COUPON, 0, 20, 1}.encode();
    EntityMgr::instance()->getRoomFrame()->OnEventTcpGameRead(
        CMD_Command{protocol::MDM_GR_USER, protocol::SUB_GR_OPEN_GIFT_BOX_OK}, bytes.data(), bytes.size());
    press(box, "duijiang1.png");
    stepFrames(1);
    HallLayer* hall = runningLobby();
    ASSERT_NE(hall, nullptr);
    EXPECT_FALSE(dispatch().gameSock().isConectServer());
    EXPECT_FALSE(HallLayer::s_bOpenExchangeBox);
    EXPECT_EQ(hall->getChildByTag(HallLayer::kExchangeBox), nullptr);
    stepFrames(20);  // half a second later the lobby opens its exchange box
    EXPECT_NE(hall->getChildByTag(HallLayer::kExchangeBox), nullptr);
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kExchangeBox);
}

}  // namespace
