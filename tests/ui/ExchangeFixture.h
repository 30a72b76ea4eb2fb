#pragma once
// The exchange box over the stand-in lobby, with ways to reach its pages' offers, its number
// input, and to type into the input's fields.

#include <string>

#include "ShopFixture.h"
#include "engine/IMEDispatcher.h"
#include "engine/Menu.h"
#include "engine/TableView.h"
#include "engine/TextFieldTTF.h"
#include "ui/CouponLayer.h"
#include "ui/ExchangeBox.h"
#include "ui/ExchangeInputPhone.h"

namespace uitest {

class ExchangeFixture : public ShopFixture {
protected:
    void SetUp() override
    {
        ShopFixture::SetUp();
        std::copy(std::begin(kPrices), std::end(kPrices), g_GlobalUnits.m_dwCouponPrice);
    }
    void TearDown() override
    {
        LobbyExchangeBox::m_bProcessFlag = false;
        engine::IMEDispatcher::instance().setPlayedKeyboardRect(engine::Rect());
        std::fill(std::begin(g_GlobalUnits.m_dwCouponPrice), std::end(g_GlobalUnits.m_dwCouponPrice), 0);
        ShopFixture::TearDown();
    }

    // Prices the configuration would send, all different from one another.
    static constexpr std::uint32_t kPrices[4] = {120, 340, 560, 1100};

    tagGlobalUserData& player() { return *g_GlobalUnits.getGolbalUserData(); }

    ExchangeBox* openBox()
    {
        box = open(ExchangeBox::intWith(), HallLayer::kExchangeBox);
        return box;
    }

    static engine::TableView* tableOf(const engine::Node* page)
    {
        return page ? dynamic_cast<engine::TableView*>(page->getChildByTag(ExchangeBox::kTableViewTag)) : nullptr;
    }
    // The part `tag` of offer `offer` on prize page `page`.
    engine::Node* offerPart(int page, unsigned offer, int tag) const
    {
        engine::TableViewCell* cell = tableOf(box->page(page))->cellAtIndex(offer / 2);
        return cell ? cell->getChildByTag(tag + static_cast<int>(offer % 2)) : nullptr;
    }
    std::string offerText(int page, unsigned offer, int tag) const
    {
        auto* label = dynamic_cast<engine::LabelTTF*>(offerPart(page, offer, tag));
        return label ? label->getString() : "(no label)";
    }
    // Shows the page and presses the offer's exchange button.
    void chooseOffer(int page, unsigned offer)
    {
        tapNode(box->tabMenu(page)->getChildren()[0]);
        engine::Node* menu = offerPart(page, offer, CouponLayer::kButtonTag);
        ASSERT_NE(menu, nullptr);
        tapNode(menu->getChildren()[0]);
        stepFrames(kPopFrames);
    }

    ExchangeInputPhone* input() const
    {
        return dynamic_cast<ExchangeInputPhone*>(box->getChildByTag(HallLayer::kExchangeInput));
    }
    // Taps field `index` of the input and types `text` into it.
    void typeInto(int index, const std::string& text)
    {
        engine::TextFieldTTF* field = input()->trackedField(index);
        tapNode(field);
        ASSERT_TRUE(field->isAttachedWithIME());
        field->setString("");
        engine::IMEDispatcher::instance().dispatchInsertText(text);
    }
    engine::MenuItem* inputButton(int index) const
    {
        return dynamic_cast<engine::MenuItem*>(input()->buttons()->getChildren()[index]);
    }
    void confirm() { tapNode(inputButton(1)); }
    // Chooses the offer, types the number twice and confirms.
    void exchangeFor(int page, unsigned offer, const std::string& number)
    {
        chooseOffer(page, offer);
        ASSERT_NE(input(), nullptr);
        typeInto(0, number);
        typeInto(1, number);
        confirm();
    }

    ExchangeBox* box = nullptr;
};

}  // namespace uitest
