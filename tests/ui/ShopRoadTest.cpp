// The shop and the exchange box in the lobby of a player who logged in for real, against the
// project's own login and game servers: what the requests carry byte by byte, what the
// database holds afterwards, and what the box and the lobby then show.
#include <gtest/gtest.h>

#include <cstring>

#include "ExchangeFixture.h"
#include "LobbyServerFixture.h"
#include "core/Notifications.h"
#include "engine/LabelTTF.h"
#include "protocol/LoginProtocol.h"
#include "tests/server/DatabaseFile.h"
#include "tests/session/SessionFixture.h"
#include "ui/ChargeBox.h"
#include "ui/ExchangeHisLayer.h"
#include "ui/GoldLayer.h"

namespace {

using uitest::text;

// Plays whole exchanges from the lobby's own buttons and checks them at four places: the request
// bytes, the stored account, the exchange history and the labels on screen. Each test first calls
// openExchangeBoxOf, which saves the account, fetches the prices, logs in and sets `userId` and
// `box`; the other helpers rely on both. A test then drives the box and calls answered() before it
// reads a balance, because the reply arrives over later frames. The numbers follow from kPrices
// and from a rate of ten gold for one coupon.
class ShopRoadTest : public uitest::ExchangeDriving<uitest::LobbyServerFixture> {
protected:
    // The login server's prices, unlike any built into the client.
    static constexpr std::array<std::uint32_t, 4> kPrices{110, 330, 550, 990};

    void configure(zipai_server::ServerHostOptions& options) override
    {
        // The servers use the same file that `database` writes to, so a row inserted by a test is
        // one the server will find.
        options.databasePath = database.path();
        options.config.economy.couponPrices = kPrices;
    }
    void SetUp() override
    {
        // The base fixture comes first. The history notice is watched from here on, before any
        // test logs in, so the lobby's first history reply is counted.
        ExchangeDriving::SetUp();
        // A function-local static loads the sheet once for the whole run; later tests only check
        // the remembered result.
        static const bool giftSheet = engine::SpriteFrameCache::instance().addSpriteFramesWithFile("OpenGiftBox.plist");
        ASSERT_TRUE(giftSheet);
        replies.watch(notice::MSG_UI_ANS_EXCHAGEHISTORY);
    }

    // A saved account with `coupons` and `fragments` of the 10-yuan card: the configuration
    // fetched as the loading screen does, the quick start into the lobby, the exchange box
    // opened from the lobby's button and grown in.
    HallLayer* openExchangeBoxOf(const std::string& name, std::int32_t coupons, std::int32_t fragments = 0)
    {
        // Every account starts with 8000 gold, the base for the gold page's sums.
        userId = createAccount(name, 8000, coupons);
        if (fragments > 0)
            database.run("INSERT INTO fragments (user_id, kind, count) VALUES (" + std::to_string(userId) + ", 0, " +
                         std::to_string(fragments) + ")");
        // The prices are fetched before the box is opened, and the last of the four is awaited:
        // 990 can only have come from this server's configuration.
        EntityMgr::instance()->getMsgDispatch()->askForConfiguration(1, {});
        EXPECT_TRUE(stepUntil([] { return g_GlobalUnits.m_dwCouponPrice[3] == kPrices[3]; }));
        HallLayer* hall = quickStartToTheLobby();
        if (!hall) return nullptr;
        tapNode(menuButton(hall, HallLayer::kExchangeButton));
        stepFrames(kPopInFrames);
        box = dynamic_cast<ExchangeBox*>(hall->getChildByTag(HallLayer::kExchangeBox));
        EXPECT_NE(box, nullptr);
        // The fragment counts and then the history, which the lobby asked for on opening.
        EXPECT_TRUE(stepUntil([this] { return replies.count(notice::MSG_UI_ANS_EXCHAGEHISTORY) == 1; }));
        // Null tells the caller that the lobby or the box did not open. Tests must check it before
        // going on, since the helpers dereference `box`.
        return box ? hall : nullptr;
    }
    // Waits for the box to show the server's answer.
    bool answered(const std::string& tip)
    {
        // Both conditions are needed: the process flag must be down again and the tip must be the
        // expected one, so an answer with another text runs into the timeout.
        return stepUntil([&] { return !LobbyExchangeBox::m_bProcessFlag && box->tipText() == tip; });
    }

    // Reads the store anew on each call, so a check after an exchange sees the current balance.
    // `userId` must already name a saved account.
    zipai_server::Account account() { return *host.store().findById(userId); }
    std::string boxCoupons() const
    {
        return static_cast<engine::LabelTTF*>(box->getChildByTag(ExchangeBox::kCouponLabelTag))->getString();
    }
    std::size_t historyShown() { return tableOf(box->page(ExchangeBox::kHistoryPage))->numberOfCellsInUse(); }

    servertest::DatabaseFile database;
    sessiontest::Notices replies;
    std::uint32_t userId = 0;
};

TEST_F(ShopRoadTest, PhoneTopUpAndQQCoinsSpendCouponsAtTheServerAndTheLobbyFollows)
{
    HallLayer* hall = openExchangeBoxOf("shopper", 2000);
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(offerText(0, 1, CouponLayer::kPriceTag), "价格：330奖券") << "the configuration's price";

    // Offer 1 of the phone page costs 330: 2000 - 330 = 1670 coupons, which the box values at
    // 16700 gold.
    exchangeFor(0, 1, "13800138000");
    ASSERT_TRUE(answered("兑换成功，话费将充入您的手机"));
    EXPECT_EQ(account().coupons, 1670);
    EXPECT_EQ(labelText(hall, HallLayer::kCouponLabelTag), "1670");
    EXPECT_EQ(boxCoupons(), "我的奖券：1670（价值16700金币）");

    // The request as the server received it: user id, kind, number, the record's password
    // text, tier, and nothing else.
    const auto sent = requests(protocol::MDM_GP_USER, protocol::SUB_GP_CHARGE);
    ASSERT_EQ(sent.size(), 1u);
    // The buffer starts as zeros, so the kind at byte 4 stays 0 for a phone top-up, and so does
    // whatever the number at byte 8 and the digest at byte 41 leave unfilled. Byte 74 carries the
    // tier. Comparing whole buffers also catches stray bytes and a wrong length.
    Bytes expected(protocol::CMD_GP_Charge::kSize, 0);
    packet::store32(expected.data(), userId);
    std::memcpy(expected.data() + 8, "13800138000", 11);
    const std::string digest = zipai_server::digestOf("shopper-pw");
    std::memcpy(expected.data() + 41, digest.data(), digest.size());
    expected[74] = 1;
    EXPECT_EQ(sent[0], expected);

    // The QQ page's offer 2 is sent as tier 3 and costs 990, leaving 1670 - 990 = 680.
    exchangeFor(1, 2, "12345");
    ASSERT_TRUE(answered("兑换成功，Q币将充入您的QQ"));
    EXPECT_EQ(account().coupons, 680);
    EXPECT_EQ(labelText(hall, HallLayer::kCouponLabelTag), "680");
    EXPECT_EQ(requests(protocol::MDM_GP_USER, protocol::SUB_GP_CHARGE).back()[74], 3) << "the QQ page's third offer";

    // The history the lobby asked for again after each exchange, newest first.
    showPage(ExchangeBox::kHistoryPage);
    // The history comes in a reply of its own after the exchange's answer, so the rows are awaited
    // separately.
    ASSERT_TRUE(stepUntil([&] { return historyShown() == 2; }));
    engine::TableViewCell* newest = tableOf(box->page(ExchangeBox::kHistoryPage))->cellAtIndex(0);
    EXPECT_EQ(static_cast<engine::LabelTTF*>(newest->getChildByTag(ExchangeHisLayer::kNameTag))->getString(), "100Q币");
    EXPECT_EQ(static_cast<engine::LabelTTF*>(newest->getChildByTag(ExchangeHisLayer::kCostTag))->getString(),
              "990奖券");
    auto history = host.store().exchangeHistory(userId, 50);
    ASSERT_EQ(history->size(), 2u);
    EXPECT_EQ((*history)[1].number, "13800138000");
    EXPECT_EQ((*history)[0].number, "12345");
}

TEST_F(ShopRoadTest, TheGoldPageTurnsEveryCouponIntoGold)
{
    HallLayer* hall = openExchangeBoxOf("saver", 25);
    ASSERT_NE(hall, nullptr);
    showPage(ExchangeBox::kGoldPage);
    engine::Node* button = box->page(ExchangeBox::kGoldPage)->getChildByTag(GoldLayer::kButtonTag);
    ASSERT_TRUE(button->isVisible());
    // The tagged node is only the parent; the tap goes to its first child.
    tapNode(button->getChildren()[0]);
    ASSERT_TRUE(answered("兑换成功，获得250金币"));
    // 25 coupons give 250 gold: 8000 + 250 = 8250. With no coupons left the button disappears.
    EXPECT_EQ(account().gold, 8250);
    EXPECT_EQ(account().coupons, 0);
    EXPECT_EQ(labelText(hall, HallLayer::kGoldLabelTag), "8250");
    EXPECT_EQ(labelText(hall, HallLayer::kCouponLabelTag), "0");
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(requests(protocol::MDM_GP_USER, protocol::SUB_GP_CHARGE).at(0)[4], protocol::EXCHANGE_COUPON_TO_GOLD);
}

// The account holds no coupons, so the 110-coupon card can only be paid for with the ten
// fragments.
TEST_F(ShopRoadTest, TenFragmentsPayForTheirCardAndTheCouponsStay)
{
    HallLayer* hall = openExchangeBoxOf("collector", 0, 10);
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(record().lDebris[0], 10) << "the counts came with the lobby's request";
    EXPECT_EQ(offerText(0, 0, CouponLayer::kFragmentsTag), "碎片：10/10");

    exchangeFor(0, 0, "13900139000");
    ASSERT_TRUE(answered("兑换成功，10块碎片已兑换话费，将充入您的手机"));
    EXPECT_EQ(account().fragments[0], 0);
    EXPECT_EQ(account().coupons, 0);
    EXPECT_EQ(record().lDebris[0], 0);
    EXPECT_EQ(offerText(0, 0, CouponLayer::kFragmentsTag), "碎片：0/10");
    EXPECT_EQ(labelText(hall, HallLayer::kCouponLabelTag), "0");
    ASSERT_EQ(host.store().exchangeHistory(userId, 50)->size(), 1u);
}

TEST_F(ShopRoadTest, ARefusalShowsTheServersTextAndChangesNothing)
{
    HallLayer* hall = openExchangeBoxOf("spender", 500);
    ASSERT_NE(hall, nullptr);
    // Spent elsewhere since the login: the box still counts 500.
    ASSERT_TRUE(host.store().adjustBalance(userId, 0, -400));
    // The box still counts 500, enough for the price of 330, so the request goes out; the server
    // finds 100 and refuses.
    exchangeFor(0, 1, "13800138000");
    ASSERT_TRUE(answered("奖券不足"));
    EXPECT_EQ(account().coupons, 100);
    EXPECT_EQ(labelText(hall, HallLayer::kCouponLabelTag), "500") << "a refusal carries no balance";
    EXPECT_TRUE(host.store().exchangeHistory(userId, 50)->empty());
}

TEST_F(ShopRoadTest, ADoubleTapSendsOneExchange)
{
    HallLayer* hall = openExchangeBoxOf("eager", 2000);
    ASSERT_NE(hall, nullptr);
    chooseOffer(1, 0);
    // This input has two fields, and the same number goes into both.
    typeInto(0, "12345");
    typeInto(1, "12345");
    confirm();
    confirm();
    showPage(ExchangeBox::kGoldPage);
    engine::Node* gold = box->page(ExchangeBox::kGoldPage)->getChildByTag(GoldLayer::kButtonTag)->getChildren()[0];
    // The gold button is tried while the first exchange is still under way; had it gone through,
    // no coupons would be left.
    tapNode(gold);
    tapNode(gold);
    ASSERT_TRUE(answered("兑换成功，Q币将充入您的QQ"));
    // Extra frames give a second request time to reach the server before the requests are counted.
    stepFrames(30);
    EXPECT_EQ(requests(protocol::MDM_GP_USER, protocol::SUB_GP_CHARGE).size(), 1u);
    EXPECT_EQ(account().coupons, 2000 - 110);
    EXPECT_EQ(host.store().exchangeHistory(userId, 50)->size(), 1u);
}

TEST_F(ShopRoadTest, TheBackKeyClosesTheInputThenTheBoxAndTheShopIsReplacedWhenOpenedAgain)
{
    HallLayer* hall = openExchangeBoxOf("walker", 2000);
    ASSERT_NE(hall, nullptr);
    chooseOffer(0, 0);
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kExchangeInput);
    pressBack();
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kExchangeBox);
    EXPECT_EQ(input(), nullptr);
    EXPECT_FALSE(box->getChildByTag(ExchangeBox::kInputShadeTag)->isVisible());
    pressBack();
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kNoPopup);
    // The box has left the lobby, so from here on the checks go through `hall` and no longer use
    // `box`.
    EXPECT_EQ(hall->getChildByTag(HallLayer::kExchangeBox), nullptr);

    for (int open = 0; open < 2; ++open) {
        tapNode(menuButton(hall, HallLayer::kShopButton));
        stepFrames(kPopInFrames);
        EXPECT_EQ(hall->getOpenPopup(), HallLayer::kChargeBox);
        std::size_t boxes = 0;
        // Counts the shops among all the lobby's children, since a lookup by tag would not reveal
        // a second one.
        for (engine::Node* child : hall->getChildren()) boxes += dynamic_cast<ChargeBox*>(child) != nullptr;
        EXPECT_EQ(boxes, 1u) << "a second opening replaces the first box";
        // Closing clears the popup marker at once; the frames stepped afterwards come before the
        // next opening.
        dynamic_cast<ChargeBox*>(hall->getChildByTag(HallLayer::kChargeBox))->closeUI(nullptr);
        EXPECT_EQ(hall->getOpenPopup(), HallLayer::kNoPopup);
        stepFrames(kPopInFrames);
    }
    // A third opening is closed with the back key instead, which must also take the shop out of
    // the lobby.
    tapNode(menuButton(hall, HallLayer::kShopButton));
    stepFrames(kPopInFrames);
    pressBack();
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kNoPopup);
    EXPECT_EQ(hall->getChildByTag(HallLayer::kChargeBox), nullptr);
}

}  // namespace
