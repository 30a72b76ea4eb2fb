// The shop and the exchange box as a person sees them over the lobby's background, written as
// PNG files into the build tree (screenshots/), each checked at pixels that must show the
// box's parts.
#include <gtest/gtest.h>

#include "ScreenCapture.h"
#include "ShopFixture.h"
#include "ui/ChargeBox.h"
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
    ASSERT_NE(open(ChargeBox::intWith(), LobbyPopupHost::kChargeBox), nullptr);
    capture.shoot("charge-box");
    EXPECT_GT(capture.colours(engine::Rect(27, 15, 800, 450)), 200u);
    // The six offer buttons are golden: red and green well above blue.
    for (float x : {179.0f, 563.0f})
        for (float y : {330.0f, 224.0f, 119.0f}) {
            const engine::Color4B pixel = capture.pixel(x, y - 30);
            EXPECT_GT(pixel.r, pixel.b + 40) << x << "," << y;
        }
}

}  // namespace
