#pragma once
// The list of recent hands over the lobby: the kept replays, newest first, each with the time
// its hand started, its room (the table's cell score) and how it ended for the player. A touch
// on a hand opens it in the replay player; a file that cannot be replayed is listed with the
// reason and opens nothing. With no hand kept yet the list says so.
//
// Modal while visible: it claims and swallows every touch at kTouchPriority, its list and its
// close button take theirs first. It lives in the table's module beside the replay player; the
// lobby gets it from the launch and keeps its open-popup marker (kRecentHands) as for its own
// popups; the close button moves the marker back to none.

#include <functional>
#include <string>
#include <vector>

#include "engine/Layer.h"
#include "engine/TableView.h"
#include "tov/ReplayLibrary.h"

namespace engine {
class LabelTTF;
class MenuItemSprite;
}  // namespace engine

class RecentHandsLayer : public engine::Layer, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    // Puts the hand on screen; false when it could not.
    using Opener = std::function<bool(ReplayHand hand)>;

    static constexpr int kTouchPriority = -200;
    static constexpr int kListPriority = -201;
    static constexpr int kClosePriority = -203;
    static constexpr int kVisibleRows = 7;
    // The labels of a row, by tag.
    enum RowTag : int { kDateTag = 1, kRoomTag = 2, kResultTag = 3 };

    static RecentHandsLayer* create(Opener open);
    bool init() override;

    bool onTouchBegan(engine::Touch* touch) override;

    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned index) override;
    unsigned numberOfCellsInTableView(engine::TableView* table) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;

    // Touch callback of the close button: shrinks the list away and tells the lobby.
    void close(engine::Ref* sender);

    // --- what tests read ---
    const std::vector<RecentReplay>& hands() const { return m_Hands; }
    engine::TableView* list() const { return m_pList; }
    // "No hand yet", shown only while the list is empty.
    engine::LabelTTF* emptyLabel() const { return m_pEmpty; }
    // The last refusal a touch met; empty before one.
    engine::LabelTTF* noticeLabel() const { return m_pNotice; }
    engine::MenuItemSprite* closeButton() const { return m_pClose; }

    // The texts of a hand's row: date, room, and result (or why it cannot be replayed).
    struct Row {
        std::string date, room, result;
    };
    static Row rowOf(const RecentReplay& hand);
    // Why a file is refused, in the player's words.
    static std::string refusalText(const ReplayReadResult& read);

protected:
    explicit RecentHandsLayer(Opener open) : m_Open(std::move(open)) {}

private:
    bool buildFrame();
    void showRefusal(const ReplayReadResult& read);

    Opener m_Open;
    std::vector<RecentReplay> m_Hands;
    engine::TableView* m_pList = nullptr;
    engine::LabelTTF* m_pEmpty = nullptr;
    engine::LabelTTF* m_pNotice = nullptr;
    engine::MenuItemSprite* m_pClose = nullptr;
};
