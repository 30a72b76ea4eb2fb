#pragma once
// The exchange box over a lobby (the stand-in, or the real one against the local servers),
// with ways to reach its pages' offers, its number input, and to type into the input's fields.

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

// What a finger does with an exchange box `box`, over any fixture `Base` of the UI tests.
template <class Base>
class ExchangeDriving : public Base {
protected:
    // The number input grows in over 0.6 s before it is tapped.
    static constexpr int kGrowFrames = 20;

    void TearDown() override
    {
        LobbyExchangeBox::m_bProcessFlag = false;
        engine::IMEDispatcher::instance().setPlayedKeyboardRect(engine::Rect());
        Base::TearDown();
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
    void showPage(int page) { Base::tapNode(box->tabMenu(page)->getChildren()[0]); }
    // Shows the page and presses the offer's exchange button.
    void chooseOffer(int page, unsigned offer)
    {
        showPage(page);
        engine::Node* menu = offerPart(page, offer, CouponLayer::kButtonTag);
        ASSERT_NE(menu, nullptr);
        Base::tapNode(menu->getChildren()[0]);
        Base::stepFrames(kGrowFrames);
    }

    ExchangeInputPhone* input() const
    {
        return dynamic_cast<ExchangeInputPhone*>(box->getChildByTag(HallLayer::kExchangeInput));
    }
    // Taps field `index` of the input and types `text` into it.
    void typeInto(int index, const std::string& text)
    {
        engine::TextFieldTTF* field = input()->trackedField(index);
        Base::tapNode(field);
        ASSERT_TRUE(field->isAttachedWithIME());
        field->setString("");
        engine::IMEDispatcher::instance().dispatchInsertText(text);
    }
    engine::MenuItem* inputButton(int index) const
    {
        return dynamic_cast<engine::MenuItem*>(input()->buttons()->getChildren()[index]);
    }
    void confirm() { Base::tapNode(inputButton(1)); }
    // Chooses the offer, types the number twice and confirms.
    void exchangeFor(int page, unsigned offer, const std::string& number)
    {
        chooseOffer(page, offer);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ASSERT_NE(input(), nullptr);
        typeInto(0, number);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        typeInto(1, number);
        confirm();
    }

    ExchangeBox* box = nullptr;
};

class ExchangeFixture : public ExchangeDriving<ShopFixture> {
protected:
    void SetUp() override
    {
        ExchangeDriving::SetUp();
        std::copy(std::begin(kPrices), std::end(kPrices), g_GlobalUnits.m_dwCouponPrice);
    }
    void TearDown() override
    {
        std::fill(std::begin(g_GlobalUnits.m_dwCouponPrice), std::end(g_GlobalUnits.m_dwCouponPrice), 0);
        ExchangeDriving::TearDown();
    }

    // Prices the configuration would send, all different from one another.
    static constexpr std::uint32_t kPrices[4] = {120, 340, 560, 1100};

    tagGlobalUserData& player() { return *g_GlobalUnits.getGolbalUserData(); }

    ExchangeBox* openBox()
    {
        box = open(ExchangeBox::intWith(), HallLayer::kExchangeBox);
        return box;
    }
};

}  // namespace uitest
