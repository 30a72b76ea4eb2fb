#pragma once
// A prize page of the exchange box: four phone top-up cards (page 0) or three QQ-coin offers
// (page 1), two to a row, each with its coupon price from the login server's configuration.
// Choosing one opens the number input, or the "not enough coupons" box when the player cannot
// pay for it. A top-up card can also be paid with fragments of it, won in gift boxes: the page
// shows how many the player holds.

#include <cstdint>

#include "engine/Layer.h"
#include "engine/TableView.h"

class CouponLayer : public engine::Layer, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    static constexpr int kRows = 2;
    static constexpr int kColumns = 2;
    // Parts of the offer in column c of a cell, tagged base + c.
    enum PartTag : int {
        kItemBackTag = 0,
        kPictureTag = 100,
        kNameTag = 200,
        kPriceTag = 300,
        kFragmentsTag = 400,
        kButtonTag = 600,
    };

    static CouponLayer* create(int page);
    bool init() override;

    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned index) override;
    unsigned numberOfCellsInTableView(engine::TableView* table) override;

    // Exchange-button callback: the input box for the chosen offer.
    void onExchangeBtClicked(engine::Ref* sender);

    int page() const { return m_nPage; }
    // The price tier of offer `offer` on this page (page 1 skips tier 1).
    int tierOf(unsigned offer) const;
    unsigned offerCount() const;

protected:
    explicit CouponLayer(int page) : m_nPage(page) {}

private:
    bool buildOffer(engine::TableViewCell* cell, int column);
    void fillOffer(engine::TableViewCell* cell, unsigned offer, int column);
    bool canPay(unsigned offer) const;

    int m_nPage;
};
