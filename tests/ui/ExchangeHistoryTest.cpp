// The exchange box's history page: the texts of each kind of record and the rows shown for
// the records the player's record holds.
#include <gtest/gtest.h>

#include <ctime>

#include "ExchangeFixture.h"
#include "engine/LabelTTF.h"
#include "tests/support/WindowBoxes.h"
#include "ui/ExchangeHisLayer.h"

namespace {

using uitest::text;

// Seconds since 1970 of a moment in local time.
std::uint32_t localMoment(int year, int month, int day, int hour, int minute)
{
    // The braces zero the fields not set below, the seconds among them, so equal arguments give
    // equal moments.
    std::tm moment{};
    // A tm counts years from 1900 and months from 0, so July 2014 goes in as 114 and 6.
    moment.tm_year = year - 1900;
    moment.tm_mon = month - 1;
    moment.tm_mday = day;
    moment.tm_hour = hour;
    moment.tm_min = minute;
    // With -1 mktime works out whether daylight saving holds on that date; a fixed 0 could shift a
    // summer moment by an hour.
    moment.tm_isdst = -1;
    return static_cast<std::uint32_t>(std::mktime(&moment));
}

// Records built here share one time and one number, so a test can expect "2014-7-15 9:05" and "77"
// without passing them in. Status 0, the default, is the one that reads as t173.
protocol::tagExchangeRecord record(std::uint8_t kind, std::int32_t value, std::uint32_t amount, std::uint8_t status = 0)
{
    protocol::tagExchangeRecord entry;
    entry.cbKind = kind;
    entry.lValue = value;
    entry.dwAmount = amount;
    entry.cbStatus = status;
    entry.dwTime = localMoment(2014, 7, 15, 9, 5);
    entry.lNumber = 77;
    return entry;
}

// The kind decides how value and amount are read. In kind 1 the value is the cost in coupons and
// the amount picks the prize: 50 gives "50元奖品", while 500 gives "10元奖品". In kind 2 the value gives
// both texts: 40 becomes "40奖券" and, times ten, "400金币". In kind 0 the value picks a name, which
// the cost repeats; value 7 has no name, so the name is empty and the cost is the bare suffix.
TEST(ExchangeHistoryRows, EachKindOfRecordNamesItsPrizeAndCost)
{
    const struct {
        protocol::tagExchangeRecord entry;
        std::string name;
        std::string cost;
        const char* status;
    } rows[] = {
        {record(0, 2, 0), text("t98"), text("t98") + "所需奖券", "t173"},
        {record(1, 300, 50, 1), "50元奖品", "300奖券", "t174"},
        {record(1, 300, 500), "10元奖品", "300奖券", "t173"},
        {record(2, 40, 0, 2), "400金币", "40奖券", "t175"},
        {record(3, 560, 50, 3), "50Q币", "560奖券", "t176"},
        {record(9, 120, 101), "10Q币", "120奖券", "t173"},
        {record(0, 7, 0), "", "所需奖券", "t173"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ExchangeHisLayer::Row shown = ExchangeHisLayer::rowOf(row.entry);
        EXPECT_EQ(shown.name, row.name);
        EXPECT_EQ(shown.cost, row.cost);
        // Month, day and hour carry no leading zero but minutes do: 9:05, not 09:05 or 9:5.
        EXPECT_EQ(shown.date, "2014-7-15 9:05");
        EXPECT_EQ(shown.number, "77");
        EXPECT_EQ(shown.status, text(row.status));
    }
    protocol::tagExchangeRecord late = record(2, 1, 0);
    late.dwTime = localMoment(2015, 12, 31, 23, 45);
    EXPECT_EQ(ExchangeHisLayer::rowOf(late).date, "2015-12-31 23:45");
}

class ExchangeHistoryTest : public uitest::ExchangeFixture {
protected:
    // Fills the player's record with `count` records numbered from 1 and claims `claimed`.
    void storeHistory(std::size_t count, std::uint8_t claimed)
    {
        std::vector<protocol::tagExchangeRecord> records;
        for (std::size_t i = 0; i < count; ++i) {
            // Value and number both follow the index, so a row can be told by its text: index 0
            // reads number 1 and "10金币", index 49 reads number 50 and "50奖券".
            protocol::tagExchangeRecord entry = record(2, static_cast<std::int32_t>(i + 1), 0);
            entry.lNumber = static_cast<std::int32_t>(i + 1);
            records.push_back(entry);
        }
        storeRecords(records, claimed);
    }
    // Stores records in the encoded form the page reads, by way of a history reply. The claimed
    // count is set apart from the number of records, so that the two can disagree.
    void storeRecords(const std::vector<protocol::tagExchangeRecord>& records, std::uint8_t claimed)
    {
        protocol::CMD_GP_ExchangeHistory history;
        history.records = records;
        const auto bytes = history.encode();
        // The first 8 encoded bytes are left out; the rest goes in as it stands, so the records
        // passed in must fit the player's array.
        std::copy(bytes.begin() + 8, bytes.end(), player().cbExchangeHistory);
        player().cbExchangeCount = claimed;
    }
    engine::TableView* historyTable() const { return tableOf(box->page(ExchangeBox::kHistoryPage)); }
    std::string cellText(unsigned index, int tag) const
    {
        // A row scrolled out of view has no cell, which gives "(not shown)" here. A cell that
        // exists must hold a label under the tag, since the cast is unchecked.
        engine::TableViewCell* cell = historyTable()->cellAtIndex(index);
        return cell ? static_cast<engine::LabelTTF*>(cell->getChildByTag(tag))->getString() : "(not shown)";
    }
};

TEST_F(ExchangeHistoryTest, ACountAboveTheRecordsHeldShowsOnlyTheRecordsHeld)
{
    // Claims 255 records while 50 are held; the last readable row must be index 49.
    storeHistory(protocol::EXCHANGE_HISTORY_MAX, 255);
    ASSERT_NE(openBox(), nullptr);
    tapNode(box->tabMenu(ExchangeBox::kHistoryPage)->getChildren()[0]);
    engine::TableView* table = historyTable();
    EXPECT_EQ(table->numberOfCellsInUse(), 5u) << "five rows show at a time";
    EXPECT_EQ(cellText(0, ExchangeHisLayer::kNumberTag), "1");
    EXPECT_EQ(cellText(0, ExchangeHisLayer::kNameTag), "10金币");

    table->setContentOffset(engine::Vec2(0, 0));  // scrolled to the end
    EXPECT_EQ(cellText(49, ExchangeHisLayer::kNumberTag), "50");
    EXPECT_EQ(cellText(49, ExchangeHisLayer::kCostTag), "50奖券");
    EXPECT_EQ(table->cellAtIndex(50), nullptr);
    // The scroll length must follow the 50 records as well, or the table would scroll on into
    // blank rows.
    EXPECT_EQ(table->getContainerSize().height, 50 * table->getDataSource()->cellSizeForTable(table).height);
}

// The longest prize names, phone cards, wrap onto two lines of their row at a readable size,
// clear of the cost column beside them, and a reused cell shows a short name on one line again.
TEST_F(ExchangeHistoryTest, ALongPrizeNameWrapsInsideItsColumn)
{
    // Rows 0, 1 and 7 get the long names; the others are "40金币", from value 4.
    std::vector<protocol::tagExchangeRecord> records(8, record(2, 4, 0));
    records[0] = records[7] = record(0, 0, 0);
    records[1] = record(0, 3, 0);
    storeRecords(records, 8);
    ASSERT_NE(openBox(), nullptr);
    tapNode(box->tabMenu(ExchangeBox::kHistoryPage)->getChildren()[0]);
    engine::TableView* table = historyTable();
    const float rowHeight = table->getDataSource()->cellSizeForTable(table).height;
    for (unsigned index : {0u, 1u}) {
        engine::TableViewCell* cell = table->cellAtIndex(index);
        ASSERT_NE(cell, nullptr);
        auto* name = static_cast<engine::LabelTTF*>(cell->getChildByTag(ExchangeHisLayer::kNameTag));
        auto* cost = static_cast<engine::LabelTTF*>(cell->getChildByTag(ExchangeHisLayer::kCostTag));
        SCOPED_TRACE(name->getString());
        EXPECT_EQ(name->getString().find("…"), std::string::npos) << "the whole name shows";
        EXPECT_EQ(name->lines().size(), 2u);
        EXPECT_LE(name->textHeight(), rowHeight);
        // A long name may shrink from 16 points down to 13. The scale is checked too, since
        // scaling the label down would make it smaller without changing its font size.
        EXPECT_GE(name->getFontSize(), 13.0f);
        EXPECT_EQ(name->getScale(), 1.0f);
        EXPECT_GE(supporttest::windowBox(*name).getMinX(), supporttest::windowBox(*table).getMinX());
        EXPECT_FALSE(supporttest::overlaps(supporttest::windowBox(*name), supporttest::windowBox(*cost)));
    }
    table->setContentOffset(engine::Vec2(0, 0));
    // Five rows show at a time, so at the end of eight records row 3 is the first in view.
    ASSERT_NE(table->cellAtIndex(3), nullptr);
    auto* shortName = static_cast<engine::LabelTTF*>(table->cellAtIndex(3)->getChildByTag(ExchangeHisLayer::kNameTag));
    EXPECT_EQ(shortName->lines(), std::vector<std::string>{"40金币"});
    EXPECT_EQ(shortName->getFontSize(), 16.0f);
}

TEST_F(ExchangeHistoryTest, TheHistoryReplyReloadsThePage)
{
    ASSERT_NE(openBox(), nullptr);
    tapNode(box->tabMenu(ExchangeBox::kHistoryPage)->getChildren()[0]);
    EXPECT_EQ(historyTable()->numberOfCellsInUse(), 0u);
    // This changes the player's record alone; the table takes the two rows up when
    // UpdateExchangeRecord is called.
    storeHistory(2, 2);
    box->UpdateExchangeRecord();
    EXPECT_EQ(historyTable()->numberOfCellsInUse(), 2u);
    EXPECT_EQ(cellText(1, ExchangeHisLayer::kDateTag), "2014-7-15 9:05");
    EXPECT_EQ(cellText(1, ExchangeHisLayer::kStatusTag), text("t173"));
    box->UpdateTableView(7);  // no such page: nothing happens
}

}  // namespace
