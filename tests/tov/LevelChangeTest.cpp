// The level-change screen over the lobby and on the table's stand-in, for a player logged in at
// the local login server: which situation it shows, its purchase through the payment bridge, the daily relief
// gold from the local game server (once a day, counted once), closing and the back key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/HostBridge.h"
#include "engine/Menu.h"
#include "foundation/TextFormat.h"
#include "tests/support/WindowBoxes.h"
#include "tests/ui/RewardFixture.h"
#include "tov/LevelChange.h"

namespace {

struct Payment {
    std::string text;
    int amount;
    int kind;
};
std::vector<Payment> g_payments;
void recordPayment(const char* text, int amount, int kind) { g_payments.push_back({text, amount, kind}); }

class LevelChangeTest : public uitest::RewardFixture {
protected:
    void SetUp() override
    {
        RewardFixture::SetUp();
        g_payments.clear();
        m_previousRoute = host_bridge::setPaymentRoute(recordPayment);
        LevelChange::m_fromView = 0;
        notices.watch(notice::MSG_UI_DAY_GLOD_GET);
    }
    void TearDown() override
    {
        host_bridge::setPaymentRoute(m_previousRoute);
        LevelChange::m_fromView = 0;
        RewardFixture::TearDown();
    }

    // A new screen over the lobby (opened at the first one), shown as every creator shows it.
    LevelChange* showScreen()
    {
        if (!lobby) openLobby();
        LevelChange* screen = LevelChange::create();
        EXPECT_NE(screen, nullptr);
        if (!screen) return nullptr;
        LevelChange::m_fromView = 0;
        lobby->addChild(screen, 100);
        screen->ShowChangeLevel();
        stepFrames(1);
        return screen;
    }
    // The title picture the promotion marks with the big one.
    static int markedTitle(const LevelChange* screen)
    {
        for (engine::Node* child : screen->frame()->getChildren())
            if (auto* menu = dynamic_cast<engine::Menu*>(child);
                menu && menu->getTouchPriority() != LevelChange::kButtonPriority)
                for (engine::Node* item : menu->getChildren())
                    if (item->getChildrenCount() > 1) return item->getTag();
        return -1;
    }
    bool reliefAnswered(int count = 1)
    {
        return stepUntil([&] { return notices.count(notice::MSG_UI_DAY_GLOD_GET) >= count; });
    }

    sessiontest::Notices notices;
    host_bridge::PaymentRoute m_previousRoute = nullptr;
};

TEST_F(LevelChangeTest, TheSituationDecidesTheFrameTheTargetAndTheMarker)
{
    createAndLogIn("standing", 300);
    struct Case {
        int noticeKind;
        std::int32_t gold;
        int target;  // 0: nothing to show
        const char* frame;
        int marker;
    };
    const Case cases[] = {
        {6, 12000, LevelChange::TARGET_PROMOTION, "levelchangebg1.png", LobbyPopupHost::kLevelPromotion},
        {7, 3000, LevelChange::TARGET_DEMOTION, "levelchangebg2.png", LobbyPopupHost::kLevelDemotion},
        {0, 300, LevelChange::TARGET_BANKRUPTCY, "levelchangebg3.png", LobbyPopupHost::kBankruptcy},
        {0, 3000, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        g_GlobalUnits.m_nLevelNoticeKind = c.noticeKind;
        record().lGold = c.gold;
        if (lobby) lobby->setOpenPopup(HallLayer::kFreeReward);
        LevelChange* screen = showScreen();
        ASSERT_NE(screen, nullptr);
        if (!c.target) {
            EXPECT_FALSE(screen->isVisible()) << c.gold;
            EXPECT_FALSE(screen->isTouchEnabled());
            EXPECT_EQ(lobby->getOpenPopup(), HallLayer::kFreeReward);
            continue;
        }
        EXPECT_TRUE(screen->isVisible()) << c.noticeKind;
        EXPECT_TRUE(screen->isTouchEnabled());
        EXPECT_EQ(screen->target(), c.target);
        EXPECT_EQ(shownFrame(screen->frame()), frameNamed(c.frame));
        EXPECT_EQ(screen->getTag(), c.marker);
        EXPECT_EQ(lobby->getOpenPopup(), c.marker);
        screen->removeFromParent();
    }
}

// Every frame picture draws its title ribbon across the middle 56% of its width, 16 to 60
// below its top edge (44 high); the close button sits level with it in the right-hand
// corner, clear of the ribbon and inside the picture.
TEST_F(LevelChangeTest, TheCloseButtonSitsBesideTheTitleRibbonNotOverIt)
{
    createAndLogIn("ribbon", 300);
    for (int noticeKind : {6, 7, 0}) {
        SCOPED_TRACE(noticeKind);
        g_GlobalUnits.m_nLevelNoticeKind = noticeKind;
        record().lGold = noticeKind == 6 ? 12000 : noticeKind == 7 ? 3000 : 300;
        LevelChange* screen = showScreen();
        ASSERT_NE(screen, nullptr);
        stepFrames(60);  // grown to its full size
        const engine::Rect frame = supporttest::windowBox(*screen->frame());
        const engine::Rect ribbon(frame.getMinX() + 3 + (frame.size.width - 6) * 0.22f, frame.getMaxY() - 60,
                                  (frame.size.width - 6) * 0.56f, 44);
        const engine::Rect close = supporttest::windowBox(*uitest::RewardFixture::screenButton(screen, 1));
        EXPECT_GE(close.getMinX() - ribbon.getMaxX(), 20.0f) << "clear of the ribbon";
        EXPECT_NEAR(close.getMidY(), ribbon.getMidY(), 1.0f) << "level with it";
        EXPECT_GE(frame.getMaxX() - close.getMaxX(), 12.0f) << "inside the frame's corner";
        EXPECT_LE(close.getMaxY(), frame.getMaxY());
        screen->removeFromParent();
    }
}

TEST_F(LevelChangeTest, APromotionMarksTheTitleOfTheReachedLevelAndTheFirstForLevelZero)
{
    createAndLogIn("climber", 300);
    g_GlobalUnits.m_nLevelNoticeKind = 6;
    const std::pair<std::int32_t, int> cases[] = {{500, 0}, {1000, 0}, {12000, 1}, {60000, 2}};
    for (const auto& [gold, title] : cases) {
        record().lGold = gold;
        LevelChange* screen = showScreen();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(markedTitle(screen), title) << gold;
        screen->removeFromParent();
    }
}

TEST_F(LevelChangeTest, ThePurchaseAsksTheBridgeForFiveWithTheScreensPayKind)
{
    const std::uint32_t userId = createAndLogIn("buyer", 300);
    LevelChange* bankrupt = showScreen();
    ASSERT_NE(bankrupt, nullptr);
    pressOk(bankrupt);
    bankrupt->removeFromParent();

    g_GlobalUnits.m_nLevelNoticeKind = 7;
    LevelChange* demoted = showScreen();
    ASSERT_NE(demoted, nullptr);
    pressOk(demoted);

    ASSERT_EQ(g_payments.size(), 2u);
    EXPECT_EQ(g_payments[0].text, std::to_string(userId));
    EXPECT_EQ(g_payments[0].amount, 5);
    EXPECT_EQ(g_payments[0].kind, LevelChange::kBankruptcyPurchase);
    EXPECT_EQ(g_payments[1].amount, 5);
    EXPECT_EQ(g_payments[1].kind, LevelChange::kDemotionPurchase);
}

TEST_F(LevelChangeTest, TheReliefGoldIsGrantedOnceADayAndCountedOnce)
{
    const std::uint32_t userId = createAndLogIn("pauper", 300);
    // A screen left behind by an earlier start press hears the answer too.
    LevelChange* earlier = showScreen();
    ASSERT_NE(earlier, nullptr);
    earlier->closeMe(nullptr);
    LevelChange* screen = showScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(lobby->getOpenPopup(), HallLayer::kBankruptcy);

    // Heard after both screens: the grant has been counted once, before the server's score
    // message sets the gold again.
    std::int32_t goldOnTheAnswer = 0;
    sessiontest::Notices afterTheScreens;
    afterTheScreens.watch(notice::MSG_UI_DAY_GLOD_GET, [&](engine::Ref*) { goldOnTheAnswer = record().lGold; });

    pressClose(screen);  // the bankruptcy screen's close button asks for the relief
    EXPECT_TRUE(screen->isAskingForRelief());
    screen->SendDayGlodGet(nullptr);  // a repeated back key asks nothing more
    ASSERT_TRUE(reliefAnswered());
    stepFrames(30);
    EXPECT_EQ(notices.count(notice::MSG_UI_DAY_GLOD_GET), 1);

    const std::int32_t granted = 300 + economy().reliefGold;
    EXPECT_EQ(stored(userId).gold, granted);
    EXPECT_EQ(goldOnTheAnswer, granted);
    EXPECT_EQ(record().lGold, granted);
    EXPECT_EQ(earlier->target(), LevelChange::TARGET_BANKRUPTCY);
    EXPECT_EQ(screen->target(), LevelChange::TARGET_RELIEF_GRANTED);
    EXPECT_EQ(shownFrame(screen->frame()), frameNamed("levelchangebg4.png"));
    EXPECT_TRUE(showsText(screen, uitest::text("t216")));
    EXPECT_TRUE(showsText(screen, formatText(uitest::text("t217"), {"0"})));
    // Granted: the screen no longer asks.
    screen->SendDayGlodGet(nullptr);
    EXPECT_FALSE(screen->isAskingForRelief());

    // Its buttons close it for the lobby, which shows the new gold.
    pressOk(screen);
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(lobby->getOpenPopup(), HallLayer::kNoPopup);
    EXPECT_EQ(goldShown(), std::to_string(granted));

    // The same day again: the server refuses, the screen goes, nothing is paid.
    record().lGold = 300;
    ASSERT_TRUE(host.store().adjustBalance(userId, 300 - granted, 0));
    LevelChange* again = showScreen();
    ASSERT_NE(again, nullptr);
    again->retain();
    pressClose(again);
    ASSERT_TRUE(reliefAnswered(2));
    EXPECT_EQ(again->getParent(), nullptr);
    again->release();
    EXPECT_EQ(stored(userId).gold, 300);
    EXPECT_EQ(record().lGold, 300);
    EXPECT_EQ(lobby->getOpenPopup(), HallLayer::kNoPopup);
}

TEST_F(LevelChangeTest, AReliefAskWithNoGameServerCanBeMadeAgain)
{
    createAndLogIn("offline", 300);
    host.stop();
    LevelChange* screen = showScreen();
    ASSERT_NE(screen, nullptr);
    screen->SendDayGlodGet(nullptr);
    EXPECT_TRUE(screen->isAskingForRelief());
    ASSERT_TRUE(stepUntil([&] { return !screen->isAskingForRelief(); }));
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(screen->target(), LevelChange::TARGET_BANKRUPTCY);
}

TEST_F(LevelChangeTest, ClosingTellsTheLobbyAndLeavingAfterTheBackKeysAskSaysSo)
{
    createAndLogIn("closer", 300);
    g_GlobalUnits.m_nLevelNoticeKind = 7;
    LevelChange* demoted = showScreen();
    ASSERT_NE(demoted, nullptr);
    record().lGold = 450;  // bought meanwhile
    pressClose(demoted);
    EXPECT_FALSE(demoted->isVisible());
    EXPECT_FALSE(demoted->isTouchEnabled());
    EXPECT_EQ(lobby->getOpenPopup(), HallLayer::kNoPopup);
    EXPECT_EQ(goldShown(), "450");

    // A promotion after a drawn hand starts the next one when closed.
    g_GlobalUnits.m_nLevelNoticeKind = 6;
    record().lGold = 12000;
    LevelChange* promoted = showScreen();
    ASSERT_NE(promoted, nullptr);
    int resets = 0;
    promoted->setResetTable([&] { ++resets; });
    promoted->setHuangOver(true);
    pressOk(promoted);
    EXPECT_EQ(resets, 1);
    EXPECT_FALSE(promoted->isVisible());

    // Asked for the relief by the lobby's back key from the free-reward panel's screen: leaving
    // says so, and the relief's own close forgets it.
    g_GlobalUnits.m_nLevelNoticeKind = 0;
    record().lGold = 300;
    LevelChange* bankrupt = showScreen();
    ASSERT_NE(bankrupt, nullptr);
    LevelChange::m_fromView = LevelChange::kFromBackKey;
    bankrupt->removeFromParent();
    EXPECT_EQ(lobby->getOpenPopup(), HallLayer::kReliefAskedByBackKey);
    LevelChange* granted = showScreen();
    ASSERT_NE(granted, nullptr);
    LevelChange::m_fromView = LevelChange::kFromBackKey;
    granted->closeMeFromPool(nullptr);
    EXPECT_EQ(LevelChange::m_fromView, 0);
}

TEST_F(LevelChangeTest, TheBackKeyClosesOnlyAVisibleScreenWithARoomLevelAndKeepsItsFrame)
{
    createAndLogIn("backer", 300);
    // The table's screen waits hidden, built with the table.
    LevelChange* waiting = LevelChange::create();
    ASSERT_NE(waiting, nullptr);
    waiting->setVisible(false);
    table->addChild(waiting, 12);
    stepFrames(1);
    waiting->ShowChangeLevel();
    EXPECT_EQ(waiting->target(), LevelChange::TARGET_BANKRUPTCY);
    pressBack();
    EXPECT_TRUE(waiting->isVisible());  // bankrupt, the player has to choose
    waiting->closeMe(nullptr);

    // A back key while it is hidden leaves it whole for its next showing.
    record().lGold = 3000;
    pressBack();
    g_GlobalUnits.m_nLevelNoticeKind = 7;
    waiting->ShowChangeLevel();
    EXPECT_TRUE(waiting->isVisible());
    EXPECT_EQ(waiting->frame()->getParent(), waiting);
    EXPECT_NE(screenButton(waiting, 0), nullptr);
    pressBack();
    EXPECT_FALSE(waiting->isVisible());
    EXPECT_FALSE(waiting->isTouchEnabled());
}

}  // namespace
