// The table's gift box on a bare layer of a scene, with the local servers behind it: a box won
// in a real hand (the game server plays the silent player's turns), opened by a tap or by the
// countdown, with the store, the player's record and the page agreeing; what each kind of
// reward shows, as the room frame hands it over; and a box with no game connection.
#include <gtest/gtest.h>

#include <algorithm>

#include "RewardFixture.h"
#include "entity/SessionConnect.h"
#include "foundation/TextFormat.h"
#include "protocol/RoomProtocol.h"
#include "ui/OpenGiftBox.h"
#include "ui/PromptBox.h"
#include "ui/WaittingLayer.h"

namespace {

class OpenGiftBoxTest : public uitest::RewardFixture {
protected:
    void configure(zipai_server::ServerHostOptions& options) override
    {
        RewardFixture::configure(options);
        playSilentTurnsAtOnce(options);
        options.config.economy.gamesPerGiftBox = 1;  // every hand wins a box
    }

    OpenGiftBox* addBox(bool noResultWaiting)
    {
        OpenGiftBox::Table seams;
        seams.showConnectionLost = [this] { ++connectionPrompts; };
        seams.showResult = [this] { ++resultsShown; };
        seams.playAgain = [this] { ++playAgains; };
        OpenGiftBox* box = OpenGiftBox::intWith(noResultWaiting, seams);
        EXPECT_NE(box, nullptr);
        if (box) table->addChild(box, 8);
        stepFrames(1);
        return box;
    }
    // The player sits at a table of the game server, which plays a hand for him; true once the
    // box it won was announced.
    bool winABoxInAHand()
    {
        if (!session_connect::enterGameServer()) return false;
        return stepUntil([] { return g_GlobalUnits.m_bGiftBoxPending; }, 30000);
    }
    // The room's answer to an opening, as the game server would send it.
    static void answer(std::uint32_t type, std::uint32_t index, std::uint32_t amount, std::uint8_t pow)
    {
        protocol::CMD_GR_OpenGiftBoxOk reply{type, index, amount, pow};
        const std::vector<std::uint8_t> bytes = reply.encode();
        EntityMgr::instance()->getRoomFrame()->OnEventTcpGameRead(
            CMD_Command{protocol::MDM_GR_USER, protocol::SUB_GR_OPEN_GIFT_BOX_OK}, bytes.data(), bytes.size());
    }
    static bool waiting(const OpenGiftBox* box)
    {
        for (engine::Node* child : box->getChildren())
            if (dynamic_cast<WaittingLayer*>(child)) return true;
        return false;
    }
    // The page agrees with the record and the store.
    void expectTheRewardShown(const OpenGiftBox* box, const zipai_server::Account& before, std::uint32_t userId)
    {
        const zipai_server::Account after = stored(userId);
        EXPECT_EQ(after.giftBoxes, before.giftBoxes - 1);
        const tagGlobalUserData& player = record();
        EXPECT_EQ(player.lGold, after.gold);
        EXPECT_EQ(player.lCoupon, after.coupons);
        switch (player.dwRewardType) {
            case protocol::GIFT_REWARD_COUPON:
                EXPECT_EQ(after.coupons, before.coupons + static_cast<std::int32_t>(player.dwMoneyNum));
                EXPECT_NE(pictureUnder(box, "jiangjuan.png"), nullptr);
                break;
            case protocol::GIFT_REWARD_GOLD:
                EXPECT_EQ(after.gold, before.gold + static_cast<std::int32_t>(player.dwMoneyNum));
                EXPECT_NE(pictureUnder(box, "halljinbi.png"), nullptr);
                break;
            default:
                ASSERT_EQ(player.dwRewardType, protocol::GIFT_REWARD_FRAGMENT);
                EXPECT_EQ(after.fragments.at(player.dwDebrisIdx), before.fragments.at(player.dwDebrisIdx) + 1);
                EXPECT_EQ(player.lDebris[player.dwDebrisIdx], after.fragments.at(player.dwDebrisIdx));
                break;
        }
        EXPECT_EQ(box->chestPage(), nullptr);
    }

    int connectionPrompts = 0;
    int resultsShown = 0;
    int playAgains = 0;
};

TEST_F(OpenGiftBoxTest, ABoxWonInAHandOpensAtATapAndTheServerDecidesTheReward)
{
    const std::uint32_t userId = createAndLogIn("winner", 30000);
    ASSERT_TRUE(winABoxInAHand());
    const zipai_server::Account before = stored(userId);
    ASSERT_EQ(before.giftBoxes, 1);

    OpenGiftBox* box = addBox(true);
    ASSERT_NE(box, nullptr);
    press(box, "baoxiang0.png");
    EXPECT_TRUE(box->isWaitingForReward());
    EXPECT_TRUE(waiting(box));
    press(box, "baoxiang0.png");  // a second tap while the answer is awaited
    ASSERT_TRUE(stepUntil([&] { return box->chestPage() == nullptr; }));
    stepFrames(30);  // a second opening, had one gone out, would be answered by now
    EXPECT_FALSE(waiting(box));
    expectTheRewardShown(box, before, userId);
    EXPECT_EQ(connectionPrompts, 0);
}

TEST_F(OpenGiftBoxTest, NobodyTapsTheCountdownShowsFourteenDownToOneThenOpensTheBox)
{
    const std::uint32_t userId = createAndLogIn("waiter", 30000);
    ASSERT_TRUE(winABoxInAHand());
    const zipai_server::Account before = stored(userId);

    OpenGiftBox* box = addBox(true);
    ASSERT_NE(box, nullptr);
    const auto countdownShown = [&] {
        for (const std::string& text : shownTexts(box->chestPage()))
            if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) return text;
        return std::string("none");
    };
    EXPECT_EQ(countdownShown(), "15");
    std::vector<std::string> shown;
    for (int second = 1; second < OpenGiftBox::kCountdownSeconds; ++second) {
        stepFrames(30);
        shown.push_back(countdownShown());
    }
    const std::vector<std::string> expected = {"14", "13", "12", "11", "10", "9", "8",
                                               "7",  "6",  "5",  "4",  "3",  "2", "1"};
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(box->isWaitingForReward());
    // The fifteenth second opens the box, without a "0": the request goes out (and on a slow
    // machine its answer may already be in).
    stepFrames(30);
    ASSERT_TRUE(box->isWaitingForReward() || !box->chestPage());
    if (box->chestPage()) { EXPECT_EQ(countdownShown(), "none"); }
    ASSERT_TRUE(stepUntil([&] { return box->chestPage() == nullptr; }));
    expectTheRewardShown(box, before, userId);
}

TEST_F(OpenGiftBoxTest, WithTheGameConnectionDownTheTablesPromptShowsAndNothingWaits)
{
    createAndLogIn("cutoff", 30000);
    OpenGiftBox* box = addBox(true);
    ASSERT_NE(box, nullptr);
    press(box, "baoxiang0.png");
    EXPECT_EQ(connectionPrompts, 1);
    EXPECT_FALSE(box->isWaitingForReward());
    EXPECT_FALSE(waiting(box));
    // The countdown stopped with the tap.
    const int left = box->countdown();
    stepFrames(90);
    EXPECT_EQ(box->countdown(), left);
}

TEST_F(OpenGiftBoxTest, AFailedOpeningShowsTheServersTextAndATapAsksAgain)
{
    const std::uint32_t userId = createAndLogIn("empty", 30000);
    dispatch().ensureGameConnection();
    ASSERT_TRUE(stepUntil([] { return !dispatch().isSessionWorkerBusy() && dispatch().gameSock().isConectServer(); }));
    stepFrames(10);
    OpenGiftBox* box = addBox(true);
    ASSERT_NE(box, nullptr);
    press(box, "baoxiang0.png");  // no box was won: the server refuses
    PromptBox* prompt = nullptr;
    ASSERT_TRUE(stepUntil([&] {
        for (engine::Node* child : box->getChildren())
            if ((prompt = dynamic_cast<PromptBox*>(child))) return true;
        return false;
    }));
    EXPECT_EQ(prompt->promptText(), "没有可以打开的宝箱");
    EXPECT_NE(box->chestPage(), nullptr);
    EXPECT_FALSE(box->isWaitingForReward());
    EXPECT_EQ(stored(userId).giftBoxes, 0);
    press(prompt, "queding1.png");
    press(box, "baoxiang0.png");
    EXPECT_TRUE(box->isWaitingForReward());
}

TEST_F(OpenGiftBoxTest, EachKindOfRewardShowsWhatTheRoomHandedOver)
{
    createAndLogIn("shown", 30000);
    struct Case {
        std::uint32_t type;
        std::uint32_t index;
        std::uint32_t amount;
        std::uint8_t pow;
        const char* picture;  // null: none
        const char* multiplier;
        std::string line;
    };
    const Case cases[] = {
        {protocol::GIFT_REWARD_GOLD, 0, 2000, 4, "halljinbi.png", "sibeibaoji.png",
         formatText(uitest::text("t91"), {"500", "4", "2000"})},
        {protocol::GIFT_REWARD_COUPON, 0, 30, 1, "jiangjuan.png", nullptr, "30" + uitest::text("t57")},
        {protocol::GIFT_REWARD_COUPON, 0, 100, 10, "jiangjuan.png", "shibeibaoji.png",
         formatText(uitest::text("t92"), {"10", "10", "100"})},
        {protocol::GIFT_REWARD_FRAGMENT, 2, 1, 0, "wushiyuanchongzhikasuipian.png", nullptr,
         formatText(uitest::text("t95"), {uitest::text("t98"), "4"})},
        {protocol::GIFT_REWARD_FRAGMENT, 7, 1, 0, nullptr, nullptr, ""},
        {protocol::GIFT_REWARD_FRAGMENT, 11, 1, 0, nullptr, nullptr, ""},  // past the record's counts
    };
    for (const Case& c : cases) {
        record().lDebris[2] = 3;
        record().lDebris[7] = 5;
        OpenGiftBox* box = addBox(true);
        ASSERT_NE(box, nullptr);
        answer(c.type, c.index, c.amount, c.pow);
        ASSERT_EQ(box->chestPage(), nullptr) << c.type;
        EXPECT_EQ(c.picture != nullptr, c.picture && pictureUnder(box, c.picture)) << c.type << " " << c.index;
        for (const char* multiplier : {"erbaibaoji.png", "sibeibaoji.png", "shibeibaoji.png"})
            EXPECT_EQ(pictureUnder(box, multiplier) != nullptr, c.multiplier && std::string(c.multiplier) == multiplier)
                << multiplier;
        if (!c.line.empty()) { EXPECT_TRUE(showsText(box, c.line)) << c.line; }
        // A fragment's count is raised by one, for every kind the record counts.
        EXPECT_EQ(record().lDebris[2], c.type == protocol::GIFT_REWARD_FRAGMENT && c.index == 2 ? 4 : 3);
        EXPECT_EQ(record().lDebris[7], c.type == protocol::GIFT_REWARD_FRAGMENT && c.index == 7 ? 6 : 5);
        box->removeFromParent();
    }
}

// One reward, one page: a repeated answer draws nothing more, and a box the table has let go
// of hears no answer at all.
TEST_F(OpenGiftBoxTest, ARepeatedAnswerDrawsNothingMoreAndARemovedBoxHearsNone)
{
    createAndLogIn("once", 30000);
    OpenGiftBox* box = addBox(true);
    ASSERT_NE(box, nullptr);
    answer(protocol::GIFT_REWARD_GOLD, 0, 500, 1);
    const engine::SpriteFrame* title = frameNamed("gongxinihuode.png");
    const auto titles = [&] {
        return std::count_if(box->getChildren().begin(), box->getChildren().end(),
                             [&](const engine::Node* child) { return shownFrame(child) == title; });
    };
    ASSERT_EQ(titles(), 1);
    const size_t drawn = box->getChildrenCount();
    answer(protocol::GIFT_REWARD_COUPON, 0, 30, 1);
    EXPECT_EQ(titles(), 1);
    EXPECT_EQ(box->getChildrenCount(), drawn);
    EXPECT_EQ(pictureUnder(box, "jiangjuan.png"), nullptr);

    box->removeFromParent();
    stepFrames(1);
    answer(protocol::GIFT_REWARD_GOLD, 0, 500, 1);
    stepFrames(1);
}

TEST_F(OpenGiftBoxTest, TheRewardPageHasThreeButtonsWhenAResultWaitsAndTwoOtherwise)
{
    createAndLogIn("pager", 30000);
    OpenGiftBox* alone = addBox(true);
    ASSERT_NE(alone, nullptr);
    answer(protocol::GIFT_REWARD_COUPON, 0, 10, 1);
    EXPECT_EQ(buttonUnder(alone, "chakan1.png"), nullptr);
    ASSERT_NE(buttonUnder(alone, "duijiang1.png"), nullptr);
    EXPECT_EQ(buttonUnder(alone, "duijiang1.png")->getPositionX(), -854 * 0.25f);
    press(alone, "zaizhang1.png");
    EXPECT_EQ(playAgains, 1);
    alone->removeFromParent();

    OpenGiftBox* beforeResult = addBox(false);
    ASSERT_NE(beforeResult, nullptr);
    answer(protocol::GIFT_REWARD_COUPON, 0, 10, 1);
    ASSERT_NE(buttonUnder(beforeResult, "chakan1.png"), nullptr);
    EXPECT_EQ(buttonUnder(beforeResult, "duijiang1.png")->getPositionX(), 0);
    EXPECT_NE(buttonUnder(beforeResult, "zaizhang1.png"), nullptr);
    press(beforeResult, "chakan1.png");
    EXPECT_EQ(resultsShown, 1);
    EXPECT_EQ(table->getChildrenCount(), 0u);
    // The box is gone and no longer hears the room.
    stepFrames(1);
    answer(protocol::GIFT_REWARD_COUPON, 0, 10, 1);
}

}  // namespace
