// The charge box over a stand-in lobby: its six offers, what a tap hands to the payment
// bridge, its modality and closing.
#include <gtest/gtest.h>

#include "ShopFixture.h"
#include "engine/Menu.h"
#include "engine/TableView.h"
#include "ui/ChargeBox.h"
#include "ui/TableViewLayer.h"

namespace {

class ChargeBoxTest : public uitest::ShopFixture {
protected:
    void SetUp() override
    {
        ShopFixture::SetUp();
        box = open(ChargeBox::intWith(), HallLayer::kChargeBox);
        // A fatal failure here makes gtest skip the test body, so the tests use `box` without
        // checking it again.
        ASSERT_NE(box, nullptr);
    }

    engine::TableView* table(int page) const { return box->offersPage(page)->tableView(); }
    // The offer button in `row`, `column` of page 0 as shown.
    engine::MenuItemSprite* offer(unsigned row, int column) const
    {
        // Returns null when the table holds no cell for the row. Offers run two to a row, so offer
        // 5 is row 2, column 1.
        engine::TableViewCell* cell = table(0)->cellAtIndex(row);
        if (!cell) return nullptr;
        auto* menu = cell->getChildByTag(TableViewLayer::kOfferMenuTag + column);
        return menu && !menu->getChildren().empty() ? dynamic_cast<engine::MenuItemSprite*>(menu->getChildren()[0])
                                                    : nullptr;
    }
    static int offerMenus(const engine::TableViewCell* cell)
    {
        // Counts only the cell's direct children, which is where a refill that failed to clear the
        // old offers would leave extra menus.
        int count = 0;
        for (const engine::Node* child : cell->getChildren())
            if (dynamic_cast<const engine::Menu*>(child)) ++count;
        return count;
    }

    ChargeBox* box = nullptr;
};

TEST_F(ChargeBoxTest, EachOfTheSixOffersPaysItsPriceForThePlayer)
{
    EXPECT_TRUE(shownInTree(box->offersPage(0)->tableView()));
    EXPECT_FALSE(box->offersPage(1)->isVisible()) << "the second page is never shown";
    EXPECT_FALSE(box->tabMenu(0)->isVisible());
    EXPECT_FALSE(box->tabMenu(1)->isVisible());

    const int prices[] = {5, 10, 20, 30, 50, 100};
    // Offer k sits at row k / 2, column k % 2: k = 3 gives row 1, column 1 and the price 30.
    for (unsigned k = 0; k < 6; ++k) {
        engine::MenuItemSprite* button = offer(k / 2, static_cast<int>(k % 2));
        ASSERT_NE(button, nullptr) << "offer " << k;
        EXPECT_TRUE(shows(button->getNormalImage(), "Charge_Lev" + std::to_string(k) + "BtNor.png")) << k;
        tapNode(button);
        // The exact count shows that a tap pays once; a second payment from the same tap would
        // fail here rather than pass on `back()`.
        ASSERT_EQ(payments().size(), k + 1) << "offer " << k;
        EXPECT_EQ(payments().back().text, std::to_string(kUserId));
        EXPECT_EQ(payments().back().amount, prices[k]);
        EXPECT_EQ(payments().back().kind, 0);
    }
    EXPECT_EQ(lobby->touches, 0) << "the taps stayed in the box";
}

TEST_F(ChargeBoxTest, TheHiddenPageOffersOnlyItsOwnCount)
{
    engine::TableView* second = table(1);
    for (unsigned row = 0; row < 3; ++row) {
        engine::TableViewCell* cell = second->cellAtIndex(row);
        ASSERT_NE(cell, nullptr);
        // This page has three offers in six slots. Row 1, column 0 is index 2 and shown; row 1,
        // column 1 is index 3 and hidden. The menus of unused slots still exist, so the lookup by
        // tag never gives null.
        for (int column = 0; column < 2; ++column)
            EXPECT_EQ(cell->getChildByTag(TableViewLayer::kOfferMenuTag + column)->isVisible(), 2 * row + column < 3)
                << row << "," << column;
    }
}

TEST_F(ChargeBoxTest, RefilledCellsHoldTwoOffersAndDragsStayInTheTable)
{
    engine::TableView* offers = table(0);
    // Reloading twice puts cells that are already filled through filling again, so menus added on
    // top of old ones would raise the count above two.
    offers->reloadData();
    offers->reloadData();
    for (unsigned row = 0; row < 3; ++row) {
        ASSERT_NE(offers->cellAtIndex(row), nullptr);
        EXPECT_EQ(offerMenus(offers->cellAtIndex(row)), 2) << "row " << row;
    }
    EXPECT_EQ(offers->numberOfCellsInUse(), 3u);

    // A drag between the buttons is the table's, and nothing under the box hears of it.
    const engine::Vec2 start = offers->convertToWorldSpace(engine::Vec2(offers->getViewSize().width / 2, 150));
    touchBegan(start);
    const engine::Vec2 end = start + engine::Vec2(0, 60);
    // The dispatcher takes UI coordinates, while the begin and end helpers are given world points,
    // so only the move is converted here.
    const engine::Vec2 frame = director().convertToUI(end);
    director().getTouchDispatcher().touchMoved(frame.x, frame.y);
    touchEnded(end);
    EXPECT_EQ(lobby->touches, 0);
    EXPECT_TRUE(payments().empty());
    // Row 2, column 1 is the last offer. Paying 100 shows that the table is not left scrolled and
    // that the drag did not stop later taps.
    tapNode(offer(2, 1));
    ASSERT_EQ(payments().size(), 1u);
    EXPECT_EQ(payments().back().amount, 100) << "after the drag the offers are where they were";
}

TEST_F(ChargeBoxTest, BlocksTheLobbyUntilClosedThenLetsTouchesThrough)
{
    tap(engine::Vec2(20, 20));
    tap(engine::Vec2(427, 460));
    EXPECT_EQ(lobby->touches, 0) << "the open box swallows every touch";

    engine::MenuItemSprite* close = nullptr;
    // The close button is found by its picture, among all the menu items under the box.
    for (engine::MenuItem* item : itemsUnder(box))
        if (auto* sprite = dynamic_cast<engine::MenuItemSprite*>(item))
            if (shows(sprite->getNormalImage(), "Exchange_CloseNormal.png")) close = sprite;
    ASSERT_NE(close, nullptr);
    tapNode(close);
    // The marker is cleared by the tap itself, before the closing animation has run; visibility
    // and touch are checked only after the animation's frames.
    EXPECT_EQ(lobby->marker(), HallLayer::kNoPopup);
    stepFrames(kPopFrames + 2);
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(box->isTouchEnabled());
    EXPECT_EQ(box->getParent(), lobby) << "a closed box stays until the lobby replaces it";

    tap(engine::Vec2(20, 20));
    EXPECT_EQ(lobby->touches, 1) << "a closed box blocks nothing";
    EXPECT_TRUE(payments().empty());
}

TEST_F(ChargeBoxTest, NothingIsBoughtForAPlayerWhoIsNotLoggedIn)
{
    // The box was built while a player was logged in, so the user has to be looked up at the
    // moment of the tap.
    g_GlobalUnits.setGolbalUserData(nullptr);
    tapNode(offer(0, 0));
    EXPECT_TRUE(payments().empty());
}

}  // namespace
