/*
 * Shows the kept replays as a scrolling list and starts the one that is touched. init() reads the
 * library once into m_Hands, and the table view then asks this layer, as its data source, for rows
 * by index, which rowOf() turns into texts. A touch reads the chosen file again and either passes
 * the hand to m_Open or stores the new refusal in m_Hands and shows it in the notice line. Closing
 * frees the lobby's popup marker at once and removes the layer after its shrinking animation.
 */
#include "tov/RecentHandsLayer.h"

#include <cstdlib>
#include <ctime>
#include <utility>

#include "core/LobbyPopupHost.h"
#include "engine/ActionComposite.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "foundation/TextFormat.h"
#include "tov/TablePictures.h"

namespace {

constexpr float kPopSeconds = 0.6f;
constexpr std::uint8_t kShadeOpacity = 150;
// The list's frame is centred; its rows stand in a column kListWidth wide, kRowHeight apart.
constexpr float kListWidth = 500;
constexpr float kRowHeight = 40;
constexpr float kListTopGap = 62;
constexpr float kNoticeGap = 26;
// The columns' centres within a row.
constexpr float kDateX = 92;
constexpr float kRoomX = 250;
constexpr float kResultX = 400;
// A refusal runs over the room and result columns.
constexpr float kRefusalX = 325;
// Widths are counted around the centres: the date takes 22 to 162, the room 180 to 320 and the
// result 325 to 475. A refusal, 300 wide around 325, takes 175 to 475, so it clears the date and
// ends where the results end.
constexpr float kRefusalRoom = 300;

const engine::Color3B kTitleColour(255, 226, 122);
const engine::Color3B kDateColour(92, 48, 20);
const engine::Color3B kRoomColour(120, 70, 30);
const engine::Color3B kWinColour(28, 130, 48);
const engine::Color3B kLossColour(190, 40, 30);
const engine::Color3B kQuietColour(110, 100, 90);
const engine::Color3B kRefusedColour(170, 60, 40);
const engine::Color3B kEmptyColour(255, 236, 190);

engine::Size window() { return engine::Director::instance().getWinSize(); }

// Month, day and time in the device's time zone, such as "03-09 21:05"; the year is not shown. A
// start time of 0 counts as unknown and gives "--", as does a time that cannot be converted.
std::string dateOf(uint32_t seconds)
{
    if (seconds == 0) return "--";
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&time, &local)) return "--";
    char text[32];
    std::strftime(text, sizeof text, "%m-%d %H:%M", &local);
    return text;
}

// The order of the tests matters: without a result neither `drawn` nor `score` is looked at. The
// number is shown without its sign, since the choice of text tells the two cases apart: -120 gives
// "t908" with 120, and 0 goes with the scores above it to "t907".
std::string resultOf(const RecentReplay& hand)
{
    if (!hand.hasResult) return table_picture::text("t910");
    if (hand.drawn) return table_picture::text("t909");
    return formatText(table_picture::text(hand.score >= 0 ? "t907" : "t908"), {std::to_string(std::abs(hand.score))});
}

// Tests in the same order as resultOf(), with the refusal first because such a row shows the
// reason in place of a result. A change to one of the two has to be made in the other, or text and
// colour disagree.
engine::Color3B resultColour(const RecentReplay& hand)
{
    if (!hand.read.ok()) return kRefusedColour;
    if (!hand.hasResult || hand.drawn) return kQuietColour;
    return hand.score >= 0 ? kWinColour : kLossColour;
}

// A label no wider than `room`, drawn smaller when its text is longer.
void fitWidth(engine::LabelTTF& label, float room)
{
    const float width = label.getContentSize().width;
    // Set to 1 explicitly when the text fits, because a reused label may still carry the smaller
    // scale of a longer text. A text 600 wide in a room of 300 is drawn at 0.5.
    label.setScale(width > room ? room / width : 1);
}

}  // namespace

RecentHandsLayer* RecentHandsLayer::create(Opener open) { return finishCreate(new RecentHandsLayer(std::move(open))); }

bool RecentHandsLayer::init()
{
    if (!engine::Layer::init()) return false;
    // Filled before buildFrame(), which loads the rows and decides from this list whether the
    // empty label shows.
    m_Hands = replay_library::recentHands();
    if (!buildFrame()) return false;
    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    setTouchEnabled(true);
    return true;
}

bool RecentHandsLayer::buildFrame()
{
    const engine::Size win = window();
    const engine::Vec2 centre(win.width / 2, win.height / 2);
    if (engine::LayerColor* shade = engine::LayerColor::create(engine::Color4B(0, 0, 0, kShadeOpacity)))
        addChild(shade, -1);
    engine::Sprite* frame = table_picture::sprite("replay_list.png");
    // The rest is placed from the frame's size, so the layer is not built without it; the shade
    // and the labels may be missing.
    if (!frame) return false;
    frame->setPosition(centre);
    addChild(frame);
    const engine::Size size = frame->getContentSize();
    const float top = centre.y + size.height / 2;

    if (engine::LabelTTF* title = table_picture::label(table_picture::text("t905"), 24, kTitleColour)) {
        title->setPosition(engine::Vec2(centre.x, top - 30));
        addChild(title, 1);
    }
    m_pClose =
        table_picture::button("xiaochacha1.png", "xiaochacha2.png", [this](engine::Ref* sender) { close(sender); });
    engine::Menu* menu = m_pClose ? engine::Menu::create({m_pClose}) : nullptr;
    // Without its close button the layer would hold the touches with no way to dismiss it, so
    // building fails.
    if (!menu) return false;
    menu->setPosition(engine::Vec2(centre.x + size.width / 2 - 26, top - 26));
    menu->setTouchPriority(kClosePriority);
    addChild(menu, 2);

    const float listHeight = kVisibleRows * kRowHeight;
    m_pList = engine::TableView::create(this, engine::Size(kListWidth, listHeight));
    if (!m_pList) return false;
    m_pList->setDirection(engine::ScrollViewDirection::Vertical);
    m_pList->setVerticalFillOrder(engine::TableViewVerticalFillOrder::TopDown);
    m_pList->setDelegate(this);
    // This is the lower left corner: seven rows of 40 make a height of 280, so the list starts 62
    // below the frame's top and its bottom edge lies 342 below it.
    m_pList->setPosition(engine::Vec2(centre.x - kListWidth / 2, top - kListTopGap - listHeight));
    m_pList->setTouchPriority(kListPriority);
    addChild(m_pList, 1);
    m_pList->reloadData();

    m_pEmpty = table_picture::label(table_picture::text("t906"), 20, kEmptyColour);
    if (m_pEmpty) {
        m_pEmpty->setPosition(centre);
        // Decided once, as the number of hands does not change while the layer lives; a file
        // refused later keeps its row.
        m_pEmpty->setVisible(m_Hands.empty());
        addChild(m_pEmpty, 1);
    }
    m_pNotice = table_picture::label("", 16, kEmptyColour);
    if (m_pNotice) {
        m_pNotice->setPosition(engine::Vec2(centre.x, centre.y - size.height / 2 + kNoticeGap));
        addChild(m_pNotice, 1);
    }
    return true;
}

// Claims the touch while the layer is visible, so that nothing of lower priority acts on it. This
// also holds during the closing animation, until its Hide step.
bool RecentHandsLayer::onTouchBegan(engine::Touch*) { return isVisible(); }

// --- the rows ------------------------------------------------------------------------------

std::string RecentHandsLayer::refusalText(const ReplayReadResult& read)
{
    std::string reason;
    // There is no default case: a status added to the enum without a case here would give the
    // sentence with an empty reason.
    switch (read.status) {
        case ReplayReadStatus::Ok: return {};
        case ReplayReadStatus::NotAReplay: reason = table_picture::text("t916"); break;
        case ReplayReadStatus::OtherVersion:
            reason =
                formatText(table_picture::text("t917"), {std::to_string(read.version), std::to_string(kReplayVersion)});
            break;
        case ReplayReadStatus::CutShort: reason = table_picture::text("t915"); break;
        case ReplayReadStatus::Damaged: reason = table_picture::text("t914"); break;
    }
    return formatText(table_picture::text("t912"), {reason});
}

RecentHandsLayer::Row RecentHandsLayer::rowOf(const RecentReplay& hand)
{
    Row row;
    row.date = dateOf(hand.startedSeconds);
    if (!hand.read.ok()) {
        // The room text stays empty, because the refusal is drawn across that column as well.
        row.result = refusalText(hand.read);
        return row;
    }
    row.room = formatText(table_picture::text("t913"), {std::to_string(hand.cellScore)});
    row.result = resultOf(hand);
    return row;
}

engine::Size RecentHandsLayer::cellSizeForTable(engine::TableView*) { return engine::Size(kListWidth, kRowHeight); }

unsigned RecentHandsLayer::numberOfCellsInTableView(engine::TableView*)
{
    return static_cast<unsigned>(m_Hands.size());
}

engine::TableViewCell* RecentHandsLayer::tableCellAtIndex(engine::TableView* table, unsigned index)
{
    // A dequeued cell may have shown another hand. The background and the three labels are made
    // only for a new cell, while text, colour, position and scale are set on each call, so nothing
    // of the former row remains.
    engine::TableViewCell* cell = table->dequeueCell();
    if (!cell) {
        cell = engine::TableViewCell::create();
        if (!cell) return nullptr;
        if (engine::Sprite* back = table_picture::sprite("replay_row.png")) {
            const engine::Size picture = back->getContentSize();
            // Stretched to 496 by 36, which leaves a gap of 2 on each side of the row.
            back->setScaleX((kListWidth - 4) / picture.width);
            back->setScaleY((kRowHeight - 4) / picture.height);
            back->setPosition(engine::Vec2(kListWidth / 2, kRowHeight / 2));
            cell->addChild(back);
        }
        for (int tag : {kDateTag, kRoomTag, kResultTag}) {
            engine::LabelTTF* label = table_picture::label("", 17, kDateColour);
            if (!label) return nullptr;
            cell->addChild(label, 1, tag);
        }
    }
    if (index >= m_Hands.size()) return cell;
    const RecentReplay& hand = m_Hands[index];
    const Row row = rowOf(hand);
    const bool refused = !hand.read.ok();
    struct Column {
        int tag;
        // Refers to the strings in `row`, which therefore has to outlive the columns.
        const std::string& text;
        float x, room;
        engine::Color3B colour;
    };
    const Column columns[] = {
        {kDateTag, row.date, kDateX, 140, kDateColour},
        {kRoomTag, row.room, kRoomX, 140, kRoomColour},
        {kResultTag, row.result, refused ? kRefusalX : kResultX, refused ? kRefusalRoom : 150, resultColour(hand)},
    };
    for (const Column& column : columns) {
        // Found without a null check: a cell gets this far only with the three tagged labels made
        // above.
        auto* label = static_cast<engine::LabelTTF*>(cell->getChildByTag(column.tag));
        label->setString(column.text);
        label->setColor(column.colour);
        label->setPosition(engine::Vec2(column.x, kRowHeight / 2));
        fitWidth(*label, column.room);
    }
    return cell;
}

void RecentHandsLayer::tableCellTouched(engine::TableView* table, engine::TableViewCell* cell)
{
    const unsigned index = cell->getIdx();
    if (!isVisible() || index >= m_Hands.size()) return;
    // A reference into the list, not a copy: the refusal stored below changes the row itself, and
    // the next touch on it shows the reason without reading the file again.
    RecentReplay& chosen = m_Hands[index];
    if (!chosen.read.ok()) {
        showRefusal(chosen.read);
        return;
    }
    // Read again: the file may have changed since the list was made.
    ReplayHand hand;
    const ReplayReadResult read = loadReplayFile(chosen.path, hand);
    if (!read.ok()) {
        engine::log("replays: %s refused: %s", chosen.path.c_str(), read.message.c_str());
        chosen.read = read;
        table->updateCellAtIndex(index);
        showRefusal(read);
        return;
    }
    // An empty opener is tested first, since calling an empty std::function throws. The hand is
    // moved out and not used afterwards; a failed opening is logged and leaves the list as it is.
    if (!m_Open || !m_Open(std::move(hand))) engine::log("replays: %s could not be opened", chosen.path.c_str());
}

void RecentHandsLayer::showRefusal(const ReplayReadResult& read)
{
    if (!m_pNotice) return;
    m_pNotice->setString(refusalText(read));
    // Scaled for each new text, as a reason that names two versions can be much longer than the
    // others.
    fitWidth(*m_pNotice, kListWidth);
}

void RecentHandsLayer::close(engine::Ref*)
{
    // The marker is cleared before the animation, so the lobby does not wait 0.6 seconds for it.
    // Removal comes last in the sequence because the layer may be destroyed by it.
    if (LobbyPopupHost* lobby = LobbyPopupHost::of(this)) lobby->setOpenPopup(LobbyPopupHost::kNoPopup);
    runAction(engine::Sequence::create(engine::EaseBackIn::create(engine::ScaleTo::create(kPopSeconds, 0)),
                                       engine::Hide::create(), engine::RemoveSelf::create()));
}
