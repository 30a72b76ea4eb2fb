#pragma once
// One page of the charge box: a vertical table of purchase offers, two to a row. A tap on an
// offer hands the purchase to the host's payment bridge with the player's user id and the
// offer's price; nothing comes back to the page.

#include <array>
#include <cstdint>

#include "engine/Layer.h"
#include "engine/TableView.h"

class TableViewLayer : public engine::Layer, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    static constexpr int kRows = 3;
    static constexpr int kColumns = 2;
    // Offer k sits in row k / 2, column k % 2; its button's menu is tagged kOfferMenuTag + column.
    static constexpr int kOfferMenuTag = 100;
    // What each offer costs, by offer: the amount `pay` receives. Its picture shows it.
    static constexpr std::array<int, kRows * kColumns> kOfferPrices{5, 10, 20, 30, 50, 100};
    // The payment kind of the charge list.
    static constexpr int kPaymentKind = 0;

    static TableViewLayer* create(int page, int offerCount);
    bool init() override;

    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned index) override;
    unsigned numberOfCellsInTableView(engine::TableView* table) override;

    // Offer-button callback: starts the purchase of the tapped offer.
    void onRechargeBtClicked(engine::Ref* sender);

    engine::TableView* tableView() const { return m_pTableView; }
    int offerCount() const { return m_nOfferCount; }

protected:
    TableViewLayer(int page, int offerCount) : m_nPage(page), m_nOfferCount(offerCount) {}

private:
    bool addOffer(engine::TableViewCell* cell, unsigned row, int column);

    int m_nPage;
    int m_nOfferCount;
    engine::TableView* m_pTableView = nullptr;  // child, tag TabbedPopup::kTableViewTag
};
