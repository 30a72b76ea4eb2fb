#pragma once
// The shop: the lobby's popup in which the player buys gold coins with real money, through
// the host's payment bridge. It has two pages behind tabs, of which only the first is ever
// shown (the tabs stay hidden): six offers in a small scrolling table.

#include "ui/TabbedPopup.h"

class TableViewLayer;

class ChargeBox : public TabbedPopup {
public:
    static constexpr int kPageCount = 2;
    // Null when the box cannot be built (its pictures are not loaded).
    static ChargeBox* intWith();
    bool initUI();

    TableViewLayer* offersPage(int index) const;

protected:
    ChargeBox() : TabbedPopup(kPageCount) {}

private:
    bool addChargeTab(int page, float x, float y);
};
