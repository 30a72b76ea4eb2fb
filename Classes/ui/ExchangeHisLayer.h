#pragma once
// The history page of the exchange box: one row per exchange the login server reported (the
// records kept in the player's record), with the prize, its cost, the date, the number and
// the status. Five rows show at a time; the table scrolls through the rest.

#include <string>

#include "engine/Layer.h"
#include "engine/TableView.h"
#include "protocol/LoginProtocol.h"

class ExchangeHisLayer : public engine::Layer, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    enum ColumnTag : int { kNameTag = 100, kCostTag = 200, kDateTag = 300, kNumberTag = 400, kStatusTag = 500 };
    static constexpr int kVisibleRows = 5;

    static ExchangeHisLayer* create();
    bool init() override;

    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned index) override;
    // The records the player's record holds: its count, but never more than it has room for.
    unsigned numberOfCellsInTableView(engine::TableView* table) override;

    // The texts of one record's row, in column order.
    struct Row {
        std::string name, cost, date, number, status;
    };
    static Row rowOf(const protocol::tagExchangeRecord& record);

protected:
    ExchangeHisLayer() = default;
};
