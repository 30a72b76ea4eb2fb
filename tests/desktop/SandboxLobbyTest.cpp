// The whole road of a purchase on the desktop with the payment sandbox on: the lobby's shop
// button, an offer tapped, the payment request, the credit at the local server, and the new
// gold in the lobby, told by the game server over the connection the shop made sure of.
#include <gtest/gtest.h>

#include "engine/Menu.h"
#include "host/desktop/PayDisplay.h"
#include "host/desktop/SandboxPayments.h"
#include "tests/ui/LobbyServerFixture.h"
#include "ui/ChargeBox.h"
#include "ui/TableViewLayer.h"

namespace {

class SandboxLobbyTest : public uitest::LobbyServerFixture {};

TEST_F(SandboxLobbyTest, APurchaseFromTheShopCreditsTheAccountAndTheLobbyShowsTheNewGold)
{
    desktop::SandboxPayments sandbox(host);
    desktop::PayDisplay display;
    display.useSandbox(&sandbox);

    const std::uint32_t userId = createAccount("buyer", 8000);
    HallLayer* hall = quickStartToTheLobby();
    ASSERT_NE(hall, nullptr);
    tapNode(menuButton(hall, HallLayer::kShopButton));
    stepFrames(kPopInFrames);
    auto* shop = dynamic_cast<ChargeBox*>(hall->getChildByTag(HallLayer::kChargeBox));
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(stepUntil([&] { return onlineOnTheGameServer() == 1; })) << "the shop made sure of the game login";
    ASSERT_TRUE(stepUntil([] { return EntityMgr::instance()->getRoomFrame()->getUserItem(record().dwUserID); }));

    engine::Node* offer =
        shop->offersPage(0)->tableView()->cellAtIndex(0)->getChildByTag(TableViewLayer::kOfferMenuTag);
    tapNode(offer->getChildren()[0]);
    ASSERT_EQ(display.requests().size(), 1u);
    EXPECT_EQ(display.requests()[0].text, std::to_string(userId));
    EXPECT_EQ(display.requests()[0].amount, 5);

    const std::int32_t credited = 5 * zipai_server::Economy{}.sandboxGoldPerUnit;
    EXPECT_EQ(host.store().findById(userId)->gold, 8000 + credited);
    EXPECT_TRUE(
        stepUntil([&] { return labelText(hall, HallLayer::kGoldLabelTag) == std::to_string(8000 + credited); }));
    EXPECT_EQ(record().lGold, 8000 + credited);
    EXPECT_NE(display.shownLine().find("No money was taken"), std::string::npos) << display.shownLine();
}

}  // namespace
