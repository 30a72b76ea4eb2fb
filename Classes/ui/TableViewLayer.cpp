/*
 * Fills a table with rows of purchase buttons and turns a tap into a payment call. The table asks
 * this layer for its cell size, row count and cells, and tableCellAtIndex has addOffer put one
 * menu per column into a cell. No button stores its offer: onRechargeBtClicked works it out again
 * from the cell's index and the menu's tag. The nesting of button, menu and cell, and the formula
 * 2 * row + column, therefore have to agree in both methods.
 */
#include "ui/TableViewLayer.h"

#include <algorithm>
#include <string>

#include "core/HostBridge.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "ui/Player.h"
#include "ui/TabbedPopup.h"
#include "ui/Widgets.h"

TableViewLayer* TableViewLayer::create(int page, int offerCount)
{
    return finishCreate(new TableViewLayer(page, offerCount));
}

bool TableViewLayer::init()
{
    if (!engine::Layer::init()) return false;
    const engine::Size window = engine::Director::instance().getWinSize();
    const engine::Vec2 centre(window.width * 0.5f, window.height * 0.47f);
    const engine::Size size = TabbedPopup::addPageFrame(this, "Charge_Page0Bg.png", centre);
    // Subtracting half the size turns the centre into the bottom-left corner: a 600 by 300 frame
    // centred at (400, 225) starts at (100, 75).
    m_pTableView = TabbedPopup::addPageTable(this, size, centre - engine::Vec2(size.width / 2, size.height / 2));
    if (!m_pTableView) return false;
    return true;
}

engine::Size TableViewLayer::cellSizeForTable(engine::TableView*)
{
    const engine::Size window = engine::Director::instance().getWinSize();
    return engine::Size(window.width * 0.9f, window.height * 0.22f);
}

unsigned TableViewLayer::numberOfCellsInTableView(engine::TableView*) { return kRows; }

engine::TableViewCell* TableViewLayer::tableCellAtIndex(engine::TableView* table, unsigned index)
{
    engine::TableViewCell* cell = table->dequeueCell();
    if (cell) {
        // A reused cell still holds the buttons of its former row, so they are removed before the
        // new ones go in under the same tags.
        for (int column = 0; column < kColumns; ++column) cell->removeChildByTag(kOfferMenuTag + column);
    } else {
        cell = engine::TableViewCell::create();
        if (!cell) return nullptr;
    }
    for (int column = 0; column < kColumns; ++column)
        if (!addOffer(cell, index, column))
            engine::log("charge: the button of offer %u cannot be built", 2 * index + column);
    return cell;
}

bool TableViewLayer::addOffer(engine::TableViewCell* cell, unsigned row, int column)
{
    const unsigned offer = 2 * row + static_cast<unsigned>(column);
    const std::string picture = "Charge_Lev" + std::to_string(offer) + "BtNor.png";
    engine::MenuItemSprite* button =
        ui::buttonNamed(picture, picture, [this](engine::Ref* sender) { onRechargeBtClicked(sender); });
    engine::Menu* menu = engine::Menu::create({button});
    if (!button || !menu) return false;
    const engine::Size window = engine::Director::instance().getWinSize();
    menu->setPosition(window.width * (0.21f + 0.45f * column), window.height * 0.09f);
    menu->setTouchPriority(TabbedPopup::kButtonPriority);
    // Offers past the count keep their place but stay hidden: with a count of 5, only offer 5 in
    // row 2, column 1 disappears.
    menu->setVisible(offer < static_cast<unsigned>(m_nOfferCount));
    cell->addChild(menu, 0, kOfferMenuTag + column);
    return true;
}

void TableViewLayer::onRechargeBtClicked(engine::Ref* sender)
{
    auto* button = dynamic_cast<engine::Node*>(sender);
    engine::Node* menu = button ? button->getParent() : nullptr;
    auto* cell = menu ? dynamic_cast<engine::TableViewCell*>(menu->getParent()) : nullptr;
    if (!cell) return;
    // Cell 1 with menu tag 101 gives 2 * 1 + 1 = 3, whose price is 30. The limit keeps the index
    // inside the price table.
    const unsigned offer = std::min<unsigned>(
        2 * cell->getIdx() + static_cast<unsigned>(menu->getTag() - kOfferMenuTag), kOfferPrices.size() - 1);
    const std::uint32_t userId = ui::playerUserId();
    // A purchase for nobody would take the player's money and credit no account.
    if (userId == 0) {
        engine::log("charge: no player is logged in; offer %u not bought", offer);
        return;
    }
    // The id string is a temporary that lives only until this statement ends, so the pointer is
    // valid just for the call.
    pay(std::to_string(userId).c_str(), kOfferPrices[offer], kPaymentKind);
}
