// The reward screens as a person sees them, over the lobby or the table's background, written
// as PNG files into the build tree (screenshots/) and checked at pixels that must show their
// parts.
#include <gtest/gtest.h>

#include "RewardFixture.h"
#include "ScreenCapture.h"
#include "engine/IMEDispatcher.h"
#include "protocol/RoomProtocol.h"
#include "tov/BigWinnerView.h"
#include "tov/LevelChange.h"
#include "ui/BindingPhone.h"
#include "ui/FreeReward.h"
#include "ui/OpenGiftBox.h"
#include "ui/RegisterGetGift.h"
#include "ui/Widgets.h"

namespace {

// Brings each reward screen to a chosen frame, shoots it, and then checks the captured picture by
// single pixels or by the number of colours in a rectangle. The limits are lower bounds, so a
// blank or missing part fails while small drawing differences pass. Pixels and colours must be
// read after the shoot they belong to.
class RewardScreenshotTest : public uitest::RewardFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first: it prepares the servers, the scene and the table layer that
        // the rest of the set-up and the tests use.
        RewardFixture::SetUp();
        // The table's background lives in the table's sheet.
        ASSERT_TRUE(engine::SpriteFrameCache::instance().addSpriteFramesWithFile("tov_gameRun.plist"));
        // The starting 3000 gold matters later: the relief shot computes its balance change from
        // it.
        userId = createAndLogIn("shutterbug", 3000, 40);
    }
    // The table's screens over the table's background.
    engine::Node* onTable(engine::Node* screen, int depth)
    {
        // A test may call this twice. The background is added only the first time, under its tag
        // and at depth -1 beneath the screens; the second call finds the tag and leaves its new
        // sprite unused.
        engine::Sprite* background = ui::pictureNamed("back.jpg");
        EXPECT_NE(background, nullptr);
        if (background && !table->getChildByTag(kBackgroundTag)) {
            background->setPosition(427, 240);
            table->addChild(background, -1, kBackgroundTag);
        }
        return add(table, screen, depth);
    }
    // Call openLobby first: the lobby pointer is null until then.
    engine::Node* overLobby(engine::Node* screen, int depth = 2) { return add(lobby, screen, depth); }
    static engine::Node* add(engine::Node* holder, engine::Node* screen, int depth)
    {
        // A null screen is reported here but still handed back, so callers that go on to use it
        // assert on the result.
        EXPECT_NE(screen, nullptr);
        if (screen) holder->addChild(screen, depth);
        stepFrames(1);
        return screen;
    }
    // Hands an encoded gift-box reply straight to the room frame's read entry, as if the game
    // server had sent it. No request or socket is involved, so a test picks the exact reward.
    static void answer(std::uint32_t type, std::uint32_t index, std::uint32_t amount, std::uint8_t pow)
    {
        const std::vector<std::uint8_t> bytes = protocol::CMD_GR_OpenGiftBoxOk{type, index, amount, pow}.encode();
        EntityMgr::instance()->getRoomFrame()->OnEventTcpGameRead(
            CMD_Command{protocol::MDM_GR_USER, protocol::SUB_GR_OPEN_GIFT_BOX_OK}, bytes.data(), bytes.size());
    }
    // The table's felt, darkened by a popup's shade, shows in the corner; not a black frame.
    static bool feltShowsThrough(const engine::Color4B& pixel) { return pixel.g > pixel.r && pixel.g > pixel.b; }
    // Warm (red or yellow) rather than the grey shade or a dark frame.
    static bool warm(const engine::Color4B& pixel) { return pixel.r > pixel.b + 60 && pixel.r > 140; }

    static constexpr int kBackgroundTag = 7;
    std::uint32_t userId = 0;
    uitest::ScreenCapture capture;
};

TEST_F(RewardScreenshotTest, GiftBoxChestAndRewards)
{
    OpenGiftBox* box = OpenGiftBox::intWith(false, {});
    onTable(box, 8);
    stepFrames(45);
    capture.shoot("gift-box-chest");
    EXPECT_TRUE(feltShowsThrough(capture.pixel(120, 240)));
    EXPECT_GT(capture.colours(engine::Rect(347, 180, 160, 140)), 100u);  // the chest
    EXPECT_TRUE(warm(capture.pixel(427, 240 - 100)));  // the banner's ribbon

    answer(protocol::GIFT_REWARD_GOLD, 0, 2000, 4);
    stepFrames(20);
    capture.shoot("gift-box-gold");
    EXPECT_GT(capture.colours(engine::Rect(357, 262, 140, 100)), 60u);  // the coins
    EXPECT_GT(capture.colours(engine::Rect(20, 327, 180, 90)), 40u);  // the multiplier
    // The three centres lie at a quarter, a half and three quarters of a width of 854, and each
    // rectangle reaches 60 to either side: the first spans 153.5 to 273.5.
    for (float x : {213.5f, 427.0f, 640.5f}) EXPECT_GT(capture.colours(engine::Rect(x - 60, 78, 120, 50)), 20u) << x;
    // The first box must go before the second opens, or both would be in the fragment's picture.
    box->removeFromParent();

    // Slot 1 is the one the fragment answer below names by its index, and it is filled before the
    // box is created.
    record().lDebris[1] = 6;
    OpenGiftBox* fragment = OpenGiftBox::intWith(true, {});
    onTable(fragment, 8);
    answer(protocol::GIFT_REWARD_FRAGMENT, 1, 1, 0);
    stepFrames(20);
    capture.shoot("gift-box-fragment");
    EXPECT_GT(capture.colours(engine::Rect(357, 264, 140, 96)), 60u);  // the torn card
}

TEST_F(RewardScreenshotTest, NewPlayerChestAndReward)
{
    openLobby();
    auto* chest = static_cast<RegisterGetGift*>(overLobby(RegisterGetGift::DialogBoxWith(REGISTER_GIFT_CHEST)));
    ASSERT_NE(chest, nullptr);
    stepFrames(10);
    capture.shoot("new-player-chest");
    EXPECT_GT(capture.colours(engine::Rect(347, 170, 160, 140)), 100u);
    EXPECT_TRUE(warm(capture.pixel(330, 394)));  // the title's ribbon

    chest->openGiftBox(nullptr);
    // At 30 frames a second the shake ends at 2.4 s and the reward follows half a second later,
    // about frame 87. Running 110 leaves some 23 frames for the reward to appear.
    stepFrames(110);
    capture.shoot("new-player-reward");
    EXPECT_GT(capture.colours(engine::Rect(224, 248, 150, 110)), 60u);  // the coins
    EXPECT_GT(capture.colours(engine::Rect(480, 248, 150, 110)), 40u);  // the coupon
    EXPECT_GT(capture.colours(engine::Rect(342, 95, 170, 56)), 20u);  // OK
}

TEST_F(RewardScreenshotTest, FreeRewardPanelAndPhoneBinding)
{
    // Set before the lobby and the panel are created; the fixture's TearDown puts it back to 0.
    g_GlobalUnits.m_dwFreeRewardValue = 2000;
    openLobby();
    auto* panel = static_cast<FreeReward*>(overLobby(FreeReward::createFreeReward()));
    ASSERT_NE(panel, nullptr);
    capture.shoot("free-reward");
    EXPECT_GT(capture.colours(engine::Rect(27, 15, 800, 450)), 200u);
    EXPECT_GT(capture.colours(engine::Rect(600, 300, 180, 60)), 20u);  // the bind button

    for (engine::MenuItem* item : itemsUnder(panel->frame()))
        if (item->getTag() == FreeReward::kBindButton) tapNode(item);
    // The binding popup needs its pop-in frames before it is filled in and photographed.
    stepFrames(kPopInFrames);
    auto* binding = dynamic_cast<BindingPhone*>(panel->getChildByTag(LobbyPopupHost::kPhoneBinding));
    ASSERT_NE(binding, nullptr);
    binding->firstField()->setString("13800138000");
    // Inserted text goes to the field attached to the input method, so the second field has to be
    // attached before the dispatch.
    binding->secondField()->attachWithIME();
    engine::IMEDispatcher::instance().dispatchInsertText("1390013");
    // The first number has eleven digits and passes; the second has only seven, so confirming
    // stops with the warning about the second number, which is then in the picture.
    binding->BindingShoujiqueding(nullptr);
    EXPECT_EQ(binding->shownWarning(), BindingPhone::Warning::SecondNumber);
    stepFrames(1);
    capture.shoot("phone-binding");
    EXPECT_GT(capture.colours(engine::Rect(267, 207, 320, 46)), 10u);  // the second field, typed
    EXPECT_GT(capture.colours(engine::Rect(137, 85, 580, 310)), 150u);
}

TEST_F(RewardScreenshotTest, LevelChangeInEverySituation)
{
    // One situation: the picture's file name, which also labels failures, with the notice kind and
    // the gold that bring it about.
    struct Shot {
        const char* name;
        int noticeKind;
        std::int32_t gold;
    };
    const Shot shots[] = {{"level-promotion", 6, 60000}, {"level-demotion", 7, 3000}, {"level-bankruptcy", 0, 300}};
    openLobby();
    for (const Shot& shot : shots) {
        // Notice kind and gold are both in place before the screen is created and shown, so no
        // value from the previous shot can decide the situation.
        g_GlobalUnits.m_nLevelNoticeKind = shot.noticeKind;
        record().lGold = shot.gold;
        LevelChange* screen = LevelChange::create();
        overLobby(screen, 100);
        screen->ShowChangeLevel();
        stepFrames(1);
        capture.shoot(shot.name);
        EXPECT_GT(capture.colours(engine::Rect(187, 90, 480, 300)), 100u) << shot.name;
        EXPECT_GT(capture.colours(engine::Rect(357, 131, 140, 54)), 20u) << shot.name;  // OK
        // Removed so that the next picture holds one level screen only.
        screen->removeFromParent();
    }

    // The relief granted by the game server to a bankrupt player.
    g_GlobalUnits.m_nLevelNoticeKind = 0;
    record().lGold = 300;
    // The client's record alone does not change the server's store. The account began with 3000,
    // so adding 300 - 3000 = -2700 leaves 300 there too, and the server sees the same poor player.
    ASSERT_TRUE(host.store().adjustBalance(userId, 300 - 3000, 0));
    LevelChange* screen = LevelChange::create();
    overLobby(screen, 100);
    screen->ShowChangeLevel();
    ASSERT_NE(screen, nullptr);
    screen->SendDayGlodGet(nullptr);
    // The grant comes back from the server over loopback, so the test waits for the target to
    // change instead of counting frames.
    ASSERT_TRUE(stepUntil([&] { return screen->target() == LevelChange::TARGET_RELIEF_GRANTED; }));
    capture.shoot("level-relief");
    EXPECT_GT(capture.colours(engine::Rect(187, 90, 480, 300)), 100u);
}

TEST_F(RewardScreenshotTest, BigWinnerOverTheTable)
{
    BigWinnerView* view = BigWinnerView::createWithReward("1200");
    onTable(view, 20);
    ASSERT_NE(view, nullptr);
    view->show();
    // Let the animation begun by show run before the shot, so that coupon, digits and ribbon are
    // all in place.
    stepFrames(75);
    capture.shoot("big-winner");
    EXPECT_TRUE(feltShowsThrough(capture.pixel(120, 240)));
    EXPECT_GT(capture.colours(engine::Rect(379, 156, 96, 120)), 40u);  // the big coupon
    EXPECT_GT(capture.colours(engine::Rect(391, 130, 72, 22)), 8u);  // the reward's digits
    EXPECT_GT(capture.colours(engine::Rect(247, 280, 360, 70)), 40u);  // the ribbon above them
}

}  // namespace
