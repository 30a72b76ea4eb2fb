/*
 * Feeds a table with the offers of one prize page, two to a cell. buildOffer makes a cell's parts
 * once, blank; fillOffer writes an offer into them each time the table asks for the row, so a
 * recycled cell shows current data. Row and column give the offer number, and tierOf turns that
 * into the price tier. A tap runs the other way, from cell index and menu tag back to the offer,
 * and ends in the parent ExchangeBox, which opens the input. Balances are read from the global
 * record on every use and not kept here.
 */
#include "ui/CouponLayer.h"

#include <string>

#include "core/GlobalUnits.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "foundation/TextFormat.h"
#include "protocol/LoginProtocol.h"
#include "ui/ExchangeBox.h"
#include "ui/ExchangeInputPhone.h"
#include "ui/Widgets.h"

namespace {

const engine::Color3B kNameColour(120, 240, 60);
const engine::Color3B kPriceColour(255, 212, 153);
// The QQ page's coin amounts, by offer.
constexpr int kQQCoins[] = {10, 50, 100};

engine::Size window() { return engine::Director::instance().getWinSize(); }

std::int64_t couponPrice(int tier)
{
    // A tier outside the price array reads as 0 instead of reaching past its end.
    return tier >= 0 && tier < CGlobalUnits::kCouponTiers ? g_GlobalUnits.m_dwCouponPrice[tier] : 0;
}

// The plate's inner gold line lies this far inside its picture, and the well's rim this far
// below the prize picture's bottom edge.
constexpr float kPlateInnerBorder = 7;
constexpr float kWellRim = 3.3f;

// Centres `label` under `picture`, midway between the well's rim and the plate's inner border.
void placeUnderPicture(engine::Node* label, const engine::Node& picture, const engine::Node& plate)
{
    // Half the height is subtracted because sprites are positioned by their centre. Picture and
    // plate must share a parent for the two edges to be comparable.
    const float pictureBottom = picture.getPositionY() - picture.getContentSize().height / 2;
    const float plateBottom = plate.getPositionY() - plate.getContentSize().height / 2;
    // With the picture's bottom at 50 and the plate's at 20, the rim is at 46.7 and the inner
    // border at 27, so the label's centre goes to 36.85.
    label->setPosition(picture.getPositionX(), (pictureBottom - kWellRim + plateBottom + kPlateInnerBorder) / 2);
}

}  // namespace

CouponLayer* CouponLayer::create(int page) { return finishCreate(new CouponLayer(page)); }

bool CouponLayer::init()
{
    if (!engine::Layer::init()) return false;
    const engine::Vec2 centre(window().width * 0.5f, window().height * 0.465f);
    const engine::Size size = ExchangeBox::addPageFrame(this, "Exchange_Page0Bg.png", centre);
    // The point passed is the frame's lower left corner, half its size away from the centre.
    if (!ExchangeBox::addPageTable(this, size, centre - engine::Vec2(size.width / 2, size.height / 2))) return false;
    return true;
}

engine::Size CouponLayer::cellSizeForTable(engine::TableView*)
{
    return engine::Size(window().width * 0.9f, window().height * 0.33f);
}

unsigned CouponLayer::numberOfCellsInTableView(engine::TableView*) { return kRows; }

// The grid has four places on either page, so the QQ page leaves its last one empty and fillOffer
// hides it.
unsigned CouponLayer::offerCount() const { return m_nPage == ExchangeBox::kQQPage ? 3 : 4; }

int CouponLayer::tierOf(unsigned offer) const
{
    if (m_nPage != ExchangeBox::kQQPage) return static_cast<int>(offer);
    // QQ offers 0, 1 and 2 map to tiers 0, 2 and 3.
    return offer == 0 ? 0 : static_cast<int>(offer) + 1;
}

engine::TableViewCell* CouponLayer::tableCellAtIndex(engine::TableView* table, unsigned index)
{
    // A dequeued cell already has its parts, so they are built only for a new cell.
    engine::TableViewCell* cell = table->dequeueCell();
    if (!cell) {
        cell = engine::TableViewCell::create();
        for (int column = 0; cell && column < kColumns; ++column)
            if (!buildOffer(cell, column)) return nullptr;
    }
    if (!cell) return nullptr;
    // Row 1 holds offers 2 and 3. The factor 2 is the column count and must change along with
    // kColumns.
    for (int column = 0; column < kColumns; ++column) fillOffer(cell, 2 * index + column, column);
    return cell;
}

bool CouponLayer::buildOffer(engine::TableViewCell* cell, int column)
{
    // The second column lies 0.45 of the window width to the right, half of the cell's 0.9.
    const float shift = 0.45f * column;
    const engine::Size win = window();
    engine::Sprite* back = ui::pictureNamed("Exchange_ItemBack.png");
    engine::LabelTTF* name = ui::labelWithText("", 20, kNameColour);
    engine::LabelTTF* price = ui::labelWithText("", 16, kPriceColour);
    engine::LabelTTF* fragments = ui::labelWithText("", 14, kPriceColour);
    engine::MenuItemSprite* button = ui::buttonNamed("Exchange_ExcBtNor.png", "Exchange_ExcBtDis.png",
                                                     [this](engine::Ref* sender) { onExchangeBtClicked(sender); });
    engine::Menu* menu = engine::Menu::create({button});
    if (!back || !name || !price || !fragments || !button || !menu) return false;
    back->setPosition(win.width * (0.22f + shift), win.height * 0.17f);
    cell->addChild(back, 0, kItemBackTag + column);
    // Anchored at the lower left, so names and prices of different lengths start on one line. The
    // fragments label keeps its centre anchor, which placeUnderPicture relies on.
    for (engine::LabelTTF* label : {name, price}) label->setAnchorPoint(engine::Vec2(0, 0));
    name->setPosition(win.width * (0.19f + shift), win.height * 0.24f);
    cell->addChild(name, 0, kNameTag + column);
    price->setPosition(win.width * (0.19f + shift), win.height * 0.19f);
    cell->addChild(price, 0, kPriceTag + column);
    cell->addChild(fragments, 0, kFragmentsTag + column);
    menu->setPosition(win.width * (0.33f + shift), win.height * 0.11f);
    menu->setTouchPriority(ExchangeBox::kButtonPriority);
    // The tag sits on the menu, not on the button inside it; onExchangeBtClicked reads the column
    // from there.
    cell->addChild(menu, 0, kButtonTag + column);
    return true;
}

void CouponLayer::fillOffer(engine::TableViewCell* cell, unsigned offer, int column)
{
    const bool shown = offer < offerCount();
    // Visibility is set both ways, since a recycled cell may come from a row where this place was
    // hidden.
    for (int tag : {kItemBackTag, kNameTag, kPriceTag, kFragmentsTag, kButtonTag})
        cell->getChildByTag(tag + column)->setVisible(shown);
    // The picture is the one part made anew on each fill. The old one goes before the early
    // return, so that an empty place does not keep it.
    cell->removeChildByTag(kPictureTag + column);
    if (!shown) return;

    const bool phone = m_nPage != ExchangeBox::kQQPage;
    const std::string index = std::to_string(offer);
    // A missing picture is skipped and the texts are still filled in.
    if (engine::Sprite* picture = ui::pictureNamed((phone ? "Exchange_Gift" : "Exchange_GiftQQ") + index + ".png")) {
        picture->setPosition(window().width * (0.09f + 0.45f * column), window().height * 0.16f);
        cell->addChild(picture, 0, kPictureTag + column);
        placeUnderPicture(cell->getChildByTag(kFragmentsTag + column), *picture,
                          *cell->getChildByTag(kItemBackTag + column));
    }
    // Phone offers 0 to 3 take their names from texts t96 to t99; QQ names are made from the coin
    // amount.
    const std::string name = phone ? ui::text(("t" + std::to_string(96 + offer)).c_str())
                                   : formatText(ui::text("t202"), {std::to_string(kQQCoins[offer])});
    static_cast<engine::LabelTTF*>(cell->getChildByTag(kNameTag + column))->setString(name);
    const std::string price =
        ui::text("t160") + formatText(ui::text("t165"), {std::to_string(couponPrice(tierOf(offer)))});
    static_cast<engine::LabelTTF*>(cell->getChildByTag(kPriceTag + column))->setString(price);

    const tagGlobalUserData* record = g_GlobalUnits.getGolbalUserData();
    // Off the phone page, or without a user record, the text is empty, which also wipes what the
    // label held before.
    const std::string held = phone && record
        ? formatText(ui::text("t219"),
                     {std::to_string(record->lDebris[offer]), std::to_string(protocol::FRAGMENTS_PER_CARD)})
        : std::string();
    static_cast<engine::LabelTTF*>(cell->getChildByTag(kFragmentsTag + column))->setString(held);
}

bool CouponLayer::canPay(unsigned offer) const
{
    const tagGlobalUserData* record = g_GlobalUnits.getGolbalUserData();
    if (!record) return false;
    // Coupons equal to the price are enough. Fragments count only when coupons fall short, and
    // only on the phone page.
    if (record->lCoupon >= couponPrice(tierOf(offer))) return true;
    return m_nPage == ExchangeBox::kPhonePage && record->lDebris[offer] >= protocol::FRAGMENTS_PER_CARD;
}

void CouponLayer::onExchangeBtClicked(engine::Ref* sender)
{
    auto* button = dynamic_cast<engine::Node*>(sender);
    engine::Node* menu = button ? button->getParent() : nullptr;
    auto* cell = menu ? dynamic_cast<engine::TableViewCell*>(menu->getParent()) : nullptr;
    // The page must be a direct child of the exchange box, otherwise the tap does nothing.
    auto* box = dynamic_cast<ExchangeBox*>(getParent());
    if (!cell || !box) return;
    // A menu tagged 601 in row 1 gives 2 * 1 + 1, offer 3. On the QQ page that is past the last
    // offer and the next line drops it.
    const unsigned offer = 2 * cell->getIdx() + static_cast<unsigned>(menu->getTag() - kButtonTag);
    if (offer >= offerCount()) return;
    int kind = ExchangeInputPhone::kNotEnoughCoupons;
    if (canPay(offer))
        kind = m_nPage == ExchangeBox::kQQPage ? ExchangeInputPhone::kQQNumber : ExchangeInputPhone::kPhoneNumber;
    // The tier is passed on, not the offer number: QQ offer 1 opens the input for tier 2.
    box->ShowInputBox(kind, tierOf(offer));
}
