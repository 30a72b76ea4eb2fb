// The free-reward panel over the lobby, for a player logged in at the local login server: what it shows, its play button with and without a room level, the phone-binding
// dialog it holds, and closing.
#include <gtest/gtest.h>

#include "RewardFixture.h"
#include "foundation/TextFormat.h"
#include "ui/BindingPhone.h"
#include "ui/FreeReward.h"

namespace {

class FreeRewardTest : public uitest::RewardFixture {
protected:
    // The lobby's reward button.
    FreeReward* openPanel()
    {
        openLobby();
        lobby->OpenFreeReward();
        stepFrames(kPopInFrames);
        auto* panel = dynamic_cast<FreeReward*>(lobby->getChildByTag(HallLayer::kFreeReward));
        EXPECT_NE(panel, nullptr);
        return panel;
    }
    static engine::Node* button(const FreeReward* panel, int tag)
    {
        for (engine::MenuItem* item : itemsUnder(panel->frame()))
            if (item->getTag() == tag) return item;
        return nullptr;
    }
};

TEST_F(FreeRewardTest, ThePanelShowsBothWaysWithTheConfiguredBindingReward)
{
    createAndLogIn("looker", 3000);
    g_GlobalUnits.m_dwFreeRewardValue = 2000;
    FreeReward* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    for (const char* picture : {"biaoti.png", "shouji.png", "buzhu.png"})
        EXPECT_NE(pictureUnder(panel, picture), nullptr) << picture;
    EXPECT_EQ(pictureUnder(panel, "baoxiang.png"), nullptr);  // only measured
    EXPECT_TRUE(showsText(panel, formatText(uitest::text("t152"), {"2000"})));
    EXPECT_TRUE(showsText(panel, uitest::text("t153")));
    // Both buttons stand inside the frame's gilded border, 24 points wide.
    const float inside = panel->frame()->getContentSize().width - 24;
    for (const int tag : {FreeReward::kPlayButton, FreeReward::kBindButton}) {
        const engine::Node* found = button(panel, tag);
        ASSERT_NE(found, nullptr) << tag;
        EXPECT_LE(found->getBoundingBox().getMaxX(), inside) << tag;
    }
}

TEST_F(FreeRewardTest, PlayingGoesThroughTheLobbyWhichShowsTheBankruptcyScreenOverThePanel)
{
    createAndLogIn("player", 3000);
    FreeReward* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    log.clear();
    tapNode(button(panel, FreeReward::kPlayButton));
    EXPECT_EQ(log.count("HallLayer: the table scene is not built yet"), 1u);  // the lobby's road to a table
    EXPECT_EQ(lobby->getOpenPopup(), HallLayer::kFreeReward);

    record().lGold = 300;  // below the lowest room
    tapNode(button(panel, FreeReward::kPlayButton));
    auto* screen = dynamic_cast<LevelChange*>(lobby->getChildByTag(HallLayer::kBankruptcy));
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_GT(screen->getZOrder(), panel->getZOrder());
    EXPECT_EQ(lobby->getOpenPopup(), HallLayer::kBankruptcyFromFreeReward);
}

TEST_F(FreeRewardTest, TheBindButtonOpensOneBindingDialogUnderTheMarkersTag)
{
    createAndLogIn("binder2", 3000);
    FreeReward* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    for (int round = 0; round < 2; ++round) {
        tapNode(button(panel, FreeReward::kBindButton));
        stepFrames(kPopInFrames);
        auto* binding = dynamic_cast<BindingPhone*>(panel->getChildByTag(HallLayer::kPhoneBinding));
        ASSERT_NE(binding, nullptr) << round;
        EXPECT_TRUE(binding->isVisible());
        EXPECT_FLOAT_EQ(binding->getScale(), 1);
        EXPECT_EQ(lobby->getOpenPopup(), HallLayer::kPhoneBinding);
        EXPECT_EQ(panel->getChildByTag(FreeReward::kBindingMadeTag), nullptr);
        EXPECT_EQ(childrenOfType<BindingPhone>(panel), 1u) << round;
        // Closed, the dialog stays a hidden child until the next press replaces it.
        press(binding, "quxiao1.png");
        stepFrames(kPopInFrames);
        EXPECT_FALSE(binding->isVisible());
    }
}

TEST_F(FreeRewardTest, ClosingShrinksThePanelAwayAndTellsTheLobby)
{
    createAndLogIn("closer2", 3000);
    FreeReward* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    press(panel, "cha1.png");
    EXPECT_EQ(lobby->getOpenPopup(), HallLayer::kNoPopup);
    EXPECT_TRUE(panel->isTouchEnabled());  // holds every touch until it is gone
    stepFrames(kPopInFrames);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(panel->isTouchEnabled());
}

}  // namespace
