/*
 * Offers to turn all the player's coupons into gold, ten for each. init builds the text, the
 * button and a small figure, and refresh fills them from the player's record. The page does not
 * follow the record by itself, so refresh has to be called again whenever the coupon count
 * changes. A tap goes to ExchangeBox::requestExchange without an input box.
 */
#include "ui/GoldLayer.h"

#include <string>

#include "core/GlobalUnits.h"
#include "core/StoredSettings.h"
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

// Without a player record the count is 0, and the page looks as it does for a player with no
// coupons.
std::int32_t playerCoupons()
{
    const tagGlobalUserData* record = g_GlobalUnits.getGolbalUserData();
    return record ? record->lCoupon : 0;
}

}  // namespace

GoldLayer* GoldLayer::create() { return finishCreate(new GoldLayer()); }

bool GoldLayer::init()
{
    if (!engine::Layer::init()) return false;
    const engine::Size window = engine::Director::instance().getWinSize();
    engine::LabelTTF* label = ui::labelWithText("", 24, engine::Color3B(255, 212, 153));
    engine::MenuItemSprite* button = ui::buttonNamed("Exchange_ExcBtNor.png", "Exchange_ExcBtDis.png",
                                                     [this](engine::Ref* sender) { onExchangeBtClicked(sender); });
    engine::Menu* menu = engine::Menu::create({button});
    if (!label || !button || !menu) return false;
    ExchangeBox::addPageFrame(this, "Exchange_Page0Bg.png", engine::Vec2(window.width * 0.5f, window.height * 0.46f));
    label->setPosition(window.width * 0.5f, window.height * 0.5f);
    addChild(label, 0, kLabelTag);
    menu->setPosition(window.width * 0.5f, window.height * 0.3f);
    menu->setTouchPriority(ExchangeBox::kButtonPriority);
    // The tag is on the menu, so refresh hides the button together with its menu.
    addChild(menu, 0, kButtonTag);
    addExchangeFigure(window);
    // Comes after both tagged children are added, because refresh looks them up without a null
    // check.
    refresh();
    return true;
}

void GoldLayer::addExchangeFigure(const engine::Size& window)
{
    // What the page does, drawn above its text: coupons become gold.
    engine::Sprite* coupons = ui::pictureNamed("jiangjuan.png");
    engine::LabelTTF* arrow = ui::labelWithText("→", 48, engine::Color3B(255, 212, 153));
    engine::Sprite* gold = ui::pictureNamed("halljinbi.png");
    // The figure is only decoration: if one part is missing, all of it is left out and the page
    // still opens.
    if (!coupons || !arrow || !gold) return;
    coupons->setPosition(window.width * 0.36f, window.height * 0.68f);
    arrow->setPosition(window.width * 0.5f, window.height * 0.68f);
    gold->setPosition(window.width * 0.64f, window.height * 0.68f);
    for (engine::Node* part :
         {static_cast<engine::Node*>(coupons), static_cast<engine::Node*>(arrow), static_cast<engine::Node*>(gold)})
        addChild(part);
}

void GoldLayer::refresh()
{
    // Held in 64 bits for the product below: 300,000,000 coupons give 3,000,000,000 gold, too much
    // for the 32-bit count.
    const std::int64_t coupons = playerCoupons();
    const std::string text = coupons > 0
        ? formatText(ui::text("t201"), {std::to_string(coupons), std::to_string(coupons * 10)})
        : ui::text("t203");
    static_cast<engine::LabelTTF*>(getChildByTag(kLabelTag))->setString(text);
    getChildByTag(kButtonTag)->setVisible(coupons > 0);
}

// The count is read afresh, since it may have dropped after the last refresh. The number sent
// along is the stored phone number, empty when there is none, and the result is ignored because a
// refusal shows its own tip.
void GoldLayer::onExchangeBtClicked(engine::Ref*)
{
    if (playerCoupons() <= 0) {
        if (auto* box = dynamic_cast<ExchangeBox*>(getParent())) box->ShowTip(ui::text("t203"));
        return;
    }
    // The request names no count: the server converts every coupon the account holds.
    ExchangeBox::requestExchange(protocol::EXCHANGE_COUPON_TO_GOLD,
                                 ExchangeInputPhone::storedNumber(ExchangeInputPhone::kPhoneNumber), 0);
}
