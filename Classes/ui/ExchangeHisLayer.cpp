/*
 * Shows the player's past exchanges as a table of five text columns under a header picture. The
 * layer is the table's data source: it answers with the row count, the row size and one cell at a
 * time. For a cell, the packed record at that index is decoded from the player's record, rowOf
 * turns it into texts, and fitColumn fits each text into its column. No row is kept between calls,
 * so reloading the table is enough to show new records.
 */
#include "ui/ExchangeHisLayer.h"

#include <algorithm>
#include <ctime>

#include "core/GlobalUnits.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/Sprite.h"
#include "foundation/TextFormat.h"
#include "ui/ExchangeBox.h"
#include "ui/Widgets.h"

namespace {

const engine::Color3B kRowColour(255, 212, 153);
// Paired by index with kColumnAt and with the texts listed in tableCellAtIndex, so a new or moved
// column has to change in all three.
constexpr int kColumnTags[] = {ExchangeHisLayer::kNameTag, ExchangeHisLayer::kCostTag, ExchangeHisLayer::kDateTag,
                               ExchangeHisLayer::kNumberTag, ExchangeHisLayer::kStatusTag};
// Column centres: a fraction of the window's width less a fixed step, under the header's titles.
constexpr float kColumnAt[][2] = {{0.09f, 35}, {0.32f, 35}, {0.54f, 35}, {0.71f, 35}, {0.85f, 40}};

engine::Size window() { return engine::Director::instance().getWinSize(); }

// In a window 800 wide the first column is centred at 800 * 0.09 - 35 = 37 and the second at 800 *
// 0.32 - 35 = 221.
float columnCentre(std::size_t column) { return window().width * kColumnAt[column][0] - kColumnAt[column][1]; }

// How wide a text centred in `column` may be: up to halfway to each neighbour's centre, and
// the first column no further left than the table's edge.
float columnRoom(std::size_t column, float tableWidth)
{
    const float centre = columnCentre(column);
    const float left = column == 0 ? centre : (centre - columnCentre(column - 1)) / 2;
    // The last column has no right-hand neighbour, so the table's edge bounds it instead.
    const float right =
        column + 1 == std::size(kColumnAt) ? tableWidth - centre : (columnCentre(column + 1) - centre) / 2;
    // The text is centred, so the tighter side counts twice. In a window 800 wide the first column
    // has 37 to its left and (221 - 37) / 2 = 92 to its right, which gives a room of 74.
    return 2 * std::min(left, right);
}

constexpr float kRowFontSize = 16;
// A text wrapped onto two lines of its row may be drawn this much smaller to fit them.
constexpr float kSmallestWrappedSize = 13;

// A long prize name wraps onto two lines of its row rather than run into its neighbour or
// past the edge; a cell that is reused starts again from one line at the row's size.
void fitColumn(engine::LabelTTF* label, std::size_t column, const engine::Size& row)
{
    // Cleared before measuring: with the box of an earlier wrap still set, the width read below
    // would be that box's and not the text's.
    label->setDimensions(engine::Size());
    label->setFontSize(kRowFontSize);
    const float room = columnRoom(column, row.width);
    if (label->getContentSize().width <= room) return;
    label->setHorizontalAlignment(engine::TextHAlignment::Center);
    label->setVerticalAlignment(engine::TextVAlignment::Center);
    label->setDimensions(engine::Size(room, row.height));
    ui::fitInBox(label, kSmallestWrappedSize);
}

std::string keyed(int number) { return ui::text(("t" + std::to_string(number)).c_str()); }

// Local time with only the minute padded, as in "2013-5-7 9:04"; empty when the time cannot be
// converted. tm counts years from 1900 and months from 0, hence the additions.
std::string dateOf(std::uint32_t seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&time, &local)) return {};
    const std::string minute = (local.tm_min > 9 ? "" : "0") + std::to_string(local.tm_min);
    return std::to_string(local.tm_year + 1900) + "-" + std::to_string(local.tm_mon + 1) + "-" +
        std::to_string(local.tm_mday) + " " + std::to_string(local.tm_hour) + ":" + minute;
}

}  // namespace

ExchangeHisLayer* ExchangeHisLayer::create() { return finishCreate(new ExchangeHisLayer()); }

bool ExchangeHisLayer::init()
{
    if (!engine::Layer::init()) return false;
    const engine::Size win = window();
    engine::Sprite* header = ui::pictureNamed("Exchange_Page2Bg.png");
    // The table takes its width from this picture, so the page cannot be built without it.
    if (!header) return false;
    header->setPosition(win.width * 0.5f, win.height * 0.73f);
    addChild(header);
    const float width = header->getContentSize().width;
    // The height repeats the 0.093 of cellSizeForTable, and the two must change together for whole
    // rows to show: a window 480 high gives rows of 44.64 and a table of 223.2.
    if (!ExchangeBox::addPageTable(this, engine::Size(width, kVisibleRows * 0.093f * win.height),
                                   engine::Vec2(win.width * 0.5f - width / 2, win.height * 0.18f)))
        return false;
    return true;
}

engine::Size ExchangeHisLayer::cellSizeForTable(engine::TableView*)
{
    return engine::Size(window().width * 0.89f, window().height * 0.093f);
}

unsigned ExchangeHisLayer::numberOfCellsInTableView(engine::TableView*)
{
    const tagGlobalUserData* record = g_GlobalUnits.getGolbalUserData();
    if (!record) return 0;
    return std::min<unsigned>(record->cbExchangeCount, protocol::EXCHANGE_HISTORY_MAX);
}

ExchangeHisLayer::Row ExchangeHisLayer::rowOf(const protocol::tagExchangeRecord& record)
{
    // An amount of 100 is shown as it is, while 101 and above read 10.
    const std::string amount = std::to_string(record.dwAmount > 100 ? 10u : record.dwAmount);
    Row row;
    switch (record.cbKind) {
        case protocol::HISTORY_PHONE_CARD:
            // The value is a price tier, of which there are four.
            row.name = record.lValue >= 0 && record.lValue < static_cast<int32_t>(protocol::COUPON_TIERS)
                ? keyed(96 + record.lValue)
                : std::string();
            break;
        case protocol::HISTORY_PRIZE: row.name = formatText(ui::text("t209"), {amount}); break;
        // Ten gold for each coupon, widened before multiplying: 300,000,000 coupons make
        // 3,000,000,000, which 32 signed bits cannot hold.
        case protocol::HISTORY_GOLD:
            row.name = formatText(ui::text("t164"), {std::to_string(static_cast<std::int64_t>(record.lValue) * 10)});
            break;
        default: row.name = formatText(ui::text("t202"), {amount}); break;
    }
    // A phone card's cost is worded from its name, so a tier out of range leaves both without a
    // value. The other kinds print the record's value itself: 50 coupons turned into gold read 500
    // in the name and 50 in the cost.
    row.cost = record.cbKind == protocol::HISTORY_PHONE_CARD
        ? formatText(ui::text("t161"), {row.name})
        : formatText(ui::text("t165"), {std::to_string(record.lValue)});
    row.date = dateOf(record.dwTime);
    row.number = std::to_string(record.lNumber);
    row.status = keyed(173 + record.cbStatus);
    return row;
}

engine::TableViewCell* ExchangeHisLayer::tableCellAtIndex(engine::TableView* table, unsigned index)
{
    const tagGlobalUserData* player = g_GlobalUnits.getGolbalUserData();
    protocol::tagExchangeRecord record;
    // The count is capped at the history's capacity, so this test also keeps the byte offset
    // inside the array.
    if (player && index < numberOfCellsInTableView(table))
        protocol::decodeRecord(player->cbExchangeHistory + index * protocol::tagExchangeRecord::kSize,
                               protocol::tagExchangeRecord::kSize, record);
    const Row row = rowOf(record);
    const std::string* texts[] = {&row.name, &row.cost, &row.date, &row.number, &row.status};

    // A cell that scrolled out of view comes back with its five labels and their old texts, so the
    // loop at the end sets every column, whether the cell is new or reused.
    engine::TableViewCell* cell = table->dequeueCell();
    if (!cell) {
        cell = engine::TableViewCell::create();
        if (!cell) return nullptr;
        const engine::Size win = window();
        for (std::size_t column = 0; column < std::size(kColumnTags); ++column) {
            engine::LabelTTF* label = ui::labelWithText("", kRowFontSize, kRowColour);
            if (!label) return nullptr;
            label->setPosition(columnCentre(column), win.height * 0.06f);
            cell->addChild(label, 0, kColumnTags[column]);
        }
    }
    for (std::size_t column = 0; column < std::size(kColumnTags); ++column) {
        auto* label = static_cast<engine::LabelTTF*>(cell->getChildByTag(kColumnTags[column]));
        label->setString(*texts[column]);
        fitColumn(label, column, engine::Size(table->getViewSize().width, cellSizeForTable(table).height));
    }
    return cell;
}
