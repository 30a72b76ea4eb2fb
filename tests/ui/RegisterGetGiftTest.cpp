// The new-player gift for a guest just registered at the local login server, over the lobby the
// registration leads to: the chest opened by a tap (and only once), the reward it turns into with the starting gold and coupons the
// store holds, its sounds, and the game its OK button starts.
#include <gtest/gtest.h>

#include "RewardFixture.h"
#include "engine/AudioEngine.h"
#include "ui/RegisterGetGift.h"

namespace {

class RegisterGetGiftTest : public uitest::RewardFixture {
protected:
    void SetUp() override
    {
        RewardFixture::SetUp();
        notices.watch(notice::MSG_UI_UPDATE_USER_SCORE);
        notices.watch(notice::MSG_UI_ANS_STARTGAME);
    }
    // A guest registered through the login server, as the start screen's quick start does.
    bool registerGuest(const std::string& name)
    {
        sessiontest::Notices done;
        done.watch(notice::MSG_UI_ANS_REGSUCC);
        if (!session_connect::registerAccount(name, "pw" + name, 22, 2, false)) return false;
        return stepUntil([&] { return done.count(notice::MSG_UI_ANS_REGSUCC) == 1; });
    }
    // The lobby a registration leads to puts the chest over itself.
    RegisterGetGift* openLobbyWithChest()
    {
        openLobby();
        auto* chest = dynamic_cast<RegisterGetGift*>(lobby->getChildByTag(HallLayer::kNewPlayerChest));
        EXPECT_NE(chest, nullptr);
        EXPECT_EQ(lobby->getOpenPopup(), HallLayer::kNewPlayerChest);
        return chest;
    }
    RegisterGetGift* reward() const
    {
        return dynamic_cast<RegisterGetGift*>(lobby->getChildByTag(HallLayer::kNewPlayerReward));
    }
    static std::size_t effects(const std::string& name)
    {
        std::size_t played = 0;
        for (const engine::AudioCall& call : engine::AudioEngine::instance().callsOf("playEffect"))
            played += call.name == name;
        return played;
    }

    sessiontest::Notices notices;
};

TEST_F(RegisterGetGiftTest, TheTappedChestShakesOpensAndShowsWhatTheNewAccountStartsWith)
{
    ASSERT_TRUE(registerGuest("newcomer"));
    const auto guest = host.store().findByName("newcomer");
    ASSERT_TRUE(guest);
    EntityMgr::instance()->m_bSoundOn = true;
    RegisterGetGift* chest = openLobbyWithChest();
    ASSERT_NE(chest, nullptr);
    chest->retain();
    EXPECT_NE(pictureUnder(chest, "xinyunjianglin.png"), nullptr);
    EXPECT_NE(pictureUnder(chest, "getgift.png"), nullptr);

    press(chest, "baoxiang0.png");
    EXPECT_TRUE(chest->isOpening());
    EXPECT_EQ(chest->getChildByTag(RegisterGetGift::kChestMenuTag), nullptr);
    EXPECT_EQ(lobby->getOpenPopup(), HallLayer::kChestOpenedByBackKey);
    // A back key during the shake opens nothing more.
    chest->openGiftBox(nullptr);
    stepFrames(33);  // 1.1 s of shaking
    EXPECT_NE(chest->chest()->getRotation(), 0.0f);
    EXPECT_EQ(notices.count(notice::MSG_UI_UPDATE_USER_SCORE), 0);
    stepFrames(40);  // the shake ends at 2.4 s: the chest opens
    EXPECT_EQ(shownFrame(chest->chest()), frameNamed("baoxiangdakai.png"));
    EXPECT_EQ(notices.count(notice::MSG_UI_UPDATE_USER_SCORE), 1);
    EXPECT_EQ(effects("openBox.OGG"), 1u);
    EXPECT_EQ(reward(), nullptr);
    stepFrames(16);  // half a second later the reward takes its place
    ASSERT_NE(reward(), nullptr);
    EXPECT_EQ(chest->getParent(), nullptr);
    chest->release();
    EXPECT_EQ(reward()->getZOrder(), RegisterGetGift::kRewardDepth);
    EXPECT_EQ(lobby->getOpenPopup(), HallLayer::kNewPlayerReward);
    EXPECT_EQ(effects("sound_coin.OGG"), 1u);

    const std::string gold = std::to_string(guest->gold) + " " + uitest::text("t56");
    const std::string coupons = std::to_string(guest->coupons) + " " + uitest::text("t57");
    EXPECT_EQ(guest->gold, economy().startingGold);
    EXPECT_TRUE(showsText(reward(), gold)) << gold;
    EXPECT_TRUE(showsText(reward(), coupons)) << coupons;
    stepFrames(60);
    EXPECT_EQ(childrenOfType<RegisterGetGift>(lobby), 1u);  // the reward, once
    EXPECT_EQ(effects("openBox.OGG"), 1u);

    press(reward(), "haodebukeqi.png");
    EXPECT_EQ(notices.count(notice::MSG_UI_ANS_STARTGAME), 1);
}

TEST_F(RegisterGetGiftTest, TheBackKeysOpeningNeedsNoButtonAndSoundOffPlaysNothing)
{
    ASSERT_TRUE(registerGuest("quietone"));
    EntityMgr::instance()->m_bSoundOn = false;
    RegisterGetGift* chest = openLobbyWithChest();
    ASSERT_NE(chest, nullptr);
    chest->openGiftBox(nullptr);
    EXPECT_EQ(chest->getChildByTag(RegisterGetGift::kChestMenuTag), nullptr);
    EXPECT_EQ(buttonUnder(chest, "baoxiang0.png"), nullptr);  // the button went with the opening
    stepFrames(90);
    ASSERT_NE(reward(), nullptr);
    EXPECT_EQ(childrenOfType<RegisterGetGift>(lobby), 1u);
    EXPECT_TRUE(engine::AudioEngine::instance().callsOf("playEffect").empty());
    EXPECT_EQ(RegisterGetGift::DialogBoxWith(2), nullptr);
}

}  // namespace
