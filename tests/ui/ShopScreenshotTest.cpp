// The shop and the exchange box as a person sees them over the lobby's background, written as
// PNG files into the build tree (screenshots/), each checked at pixels that must show the
// box's parts.
#include <gtest/gtest.h>

#include "ScreenCapture.h"
#include "ShopFixture.h"
#include "engine/IMEDispatcher.h"
#include "engine/Menu.h"
#include "engine/TextFieldTTF.h"
#include "ui/ChargeBox.h"
#include "ui/CouponLayer.h"
#include "ui/ExchangeBox.h"
#include "ui/ExchangeInputPhone.h"
#include "ui/Widgets.h"

namespace {

class ShopScreenshotTest : public uitest::ShopFixture {
protected:
    void SetUp() override
    {
        ShopFixture::SetUp();
        engine::Sprite* background = ui::pictureNamed("dating.jpg");
        ASSERT_NE(background, nullptr);
        background->setPosition(427, 240);
        lobby->addChild(background, -1);
    }

    static bool bright(const engine::Color4B& pixel) { return pixel.r + pixel.g + pixel.b > 360; }

    uitest::ScreenCapture capture;
};

TEST_F(ShopScreenshotTest, ChargeBox)
{
    ASSERT_NE(open(ChargeBox::intWith(), HallLayer::kChargeBox), nullptr);
    capture.shoot("charge-box");
    EXPECT_GT(capture.colours(engine::Rect(27, 15, 800, 450)), 200u);
    // The six offer buttons are golden: red and green well above blue.
    for (float x : {179.0f, 563.0f})
        for (float y : {330.0f, 224.0f, 119.0f}) {
            const engine::Color4B pixel = capture.pixel(x, y - 30);
            EXPECT_GT(pixel.r, pixel.b + 40) << x << "," << y;
        }
}

// Every page of the exchange box for a player with coupons, fragments and a history, and its
// number input with a typed number.
TEST_F(ShopScreenshotTest, ExchangeBoxOnEveryPage)
{
    const std::uint32_t prices[] = {100, 300, 500, 1000};
    std::copy(std::begin(prices), std::end(prices), g_GlobalUnits.m_dwCouponPrice);
    tagGlobalUserData& player = *g_GlobalUnits.getGolbalUserData();
    player.lCoupon = 680;
    player.lDebris[0] = 4;
    player.lDebris[2] = 10;
    protocol::CMD_GP_ExchangeHistory history;
    const std::uint8_t kinds[] = {0, 2, 3, 0, 2, 3, 2};
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        protocol::tagExchangeRecord entry;
        entry.cbKind = kinds[i];
        entry.lValue = kinds[i] == 0 ? static_cast<std::int32_t>(i % 4) : static_cast<std::int32_t>(100 * (i + 1));
        entry.dwAmount = 50;
        entry.dwTime = 1405386300 + static_cast<std::uint32_t>(i) * 86400;
        entry.lNumber = static_cast<std::int32_t>(1001 + i);
        entry.cbStatus = static_cast<std::uint8_t>(i % 3);
        history.records.push_back(entry);
    }
    const auto bytes = history.encode();
    std::copy(bytes.begin() + 8, bytes.end(), player.cbExchangeHistory);
    player.cbExchangeCount = static_cast<std::uint8_t>(std::size(kinds));

    ExchangeBox* box = open(ExchangeBox::intWith(), HallLayer::kExchangeBox);
    ASSERT_NE(box, nullptr);
    const char* shots[] = {"exchange-phone", "exchange-qq", "exchange-gold", "exchange-history"};
    for (int page = 0; page < ExchangeBox::kPageCount; ++page) {
        SCOPED_TRACE(shots[page]);
        tapNode(box->tabMenu(page)->getChildren()[0]);
        capture.shoot(shots[page]);
        EXPECT_GT(capture.colours(engine::Rect(27, 15, 800, 450)), 200u);
        // The current tab is drawn in its own look, unlike its neighbour.
        const float tab = 854 * (0.3f + 0.155f * page);
        const float other = 854 * (0.3f + 0.155f * ((page + 1) % 4));
        const engine::Color4B current = capture.pixel(tab, 480 * 0.85f - 12);
        const engine::Color4B normal = capture.pixel(other, 480 * 0.85f - 12);
        EXPECT_NE(current.r + current.g * 256 + current.b * 65536, normal.r + normal.g * 256 + normal.b * 65536);
    }
    // The history rows are text over the page: bright pixels in the first row's date column.
    std::size_t bright = 0;
    for (int x = 380; x < 470; ++x)
        for (int y = 280; y < 300; ++y) bright += ShopScreenshotTest::bright(capture.pixel(x, y));
    EXPECT_GT(bright, 20u);

    tapNode(box->tabMenu(0)->getChildren()[0]);
    tapNode(box->page(0)
                ->getChildByTag(ExchangeBox::kTableViewTag)
                ->getChildren()[0]
                ->getChildren()[0]
                ->getChildByTag(CouponLayer::kButtonTag)
                ->getChildren()[0]);
    stepFrames(kPopFrames);
    auto* input = dynamic_cast<ExchangeInputPhone*>(box->getChildByTag(HallLayer::kExchangeInput));
    ASSERT_NE(input, nullptr);
    tapNode(input->trackedField(0));
    engine::IMEDispatcher::instance().dispatchInsertText("13800138000");
    input->trackedField(0)->detachWithIME();
    capture.shoot("exchange-phone-input");
    EXPECT_GT(capture.colours(engine::Rect(137, 85, 580, 310)), 200u);

    // The 100-yuan card costs more than the player holds: the box says so instead.
    tapNode(input->buttons()->getChildren()[2]);
    stepFrames(kPopFrames);
    tapNode(box->page(0)
                ->getChildByTag(ExchangeBox::kTableViewTag)
                ->getChildren()[0]
                ->getChildren()[1]
                ->getChildByTag(CouponLayer::kButtonTag + 1)
                ->getChildren()[0]);
    stepFrames(kPopFrames);
    input = dynamic_cast<ExchangeInputPhone*>(box->getChildByTag(HallLayer::kExchangeInput));
    ASSERT_NE(input, nullptr);
    ASSERT_EQ(input->kind(), ExchangeInputPhone::kNotEnoughCoupons);
    capture.shoot("exchange-not-enough-coupons");
    // Its message: bright text in the middle of the dark frame.
    std::size_t lit = 0;
    for (int x = 300; x < 554; ++x)
        for (int y = 240; y < 290; ++y) lit += ShopScreenshotTest::bright(capture.pixel(x, y));
    EXPECT_GT(lit, 100u);
}

}  // namespace
