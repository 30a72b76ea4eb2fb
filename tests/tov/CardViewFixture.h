#pragma once
// The hand view alone on a bare table: the table views' own fixture, with one layer standing
// for the table's root view (it records what the hand view asks of it) and the hand view as its
// child, reading the fixture's record; touches are injected by finger.

#include <algorithm>
#include <string>
#include <vector>

#include "core/EntityMgr.h"
#include "engine/Sprite.h"
#include "tests/tov/ViewFixture.h"
#include "tov/CardView.h"
#include "tov/HintCounter.h"
#include "tov/ICardViewOwner.h"
#include "tov/SceneData.h"

namespace cardtest {

using Cards = std::vector<uint8_t>;

constexpr uint8_t small(int value) { return static_cast<uint8_t>(value); }
constexpr uint8_t big(int value) { return static_cast<uint8_t>(0x10 + value); }

// What the root view is asked by the hand view.
class RecordingTable : public engine::Layer, public ICardViewOwner {
public:
    static RecordingTable* create() { return finishCreate(new RecordingTable()); }

    void sendViewMessage(int logicMessage) override
    {
        logicMessages.push_back(logicMessage);
        if (forward) forward(logicMessage);
    }
    void cannelAuto() override { ++autoPlayLeft; }

    std::vector<int> logicMessages;
    int autoPlayLeft = 0;
    // Where the requests go on, when a test has a logic behind the table.
    std::function<void(int)> forward;

private:
    RecordingTable() = default;
};

class CardViewTest : public tovtest::ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        HintCounter::startTable();
        table = RecordingTable::create();
        m_pScene->addChild(table);
        view = CardView::create();
        ASSERT_NE(view, nullptr);
        view->setData(data);
        table->addChild(view, 4);
        stepFrames(1);
    }

    // The local hand, as the logic would hold it, sorted into columns and shown.
    void holdHand(const Cards& cards)
    {
        std::fill(std::begin(data.cbHandCardData), std::end(data.cbHandCardData), 0);
        std::copy(cards.begin(), cards.end(), data.cbHandCardData);
        data.nCardCount[VIEW_SEAT_ME] = static_cast<int>(cards.size());
        view->sortHandCard(data.cbHandCardData, data.nCardCount[VIEW_SEAT_ME]);
        view->showHandCard();
    }
    // The local player is to play a card.
    void myTurn()
    {
        data.cbWaitOutCard = 1;
        view->setIsMyTurn(true);
    }

    engine::Vec2 slotCentre(int slot) const { return view->slotSprite(slot)->getPosition(); }
    // A point of the slot's card that no card above it covers.
    engine::Vec2 slotFace(int slot) const
    {
        const engine::Rect box = view->slotSprite(slot)->getBoundingBox();
        return {box.getMidX(), box.getMaxY() - 8};
    }

    static void stepFrames(int frames) { step(frames); }
    static engine::Vec2 inWindow(const engine::Vec2& at) { return director().convertToUI(at); }
    static void touchBegan(const engine::Vec2& at, int finger = 0)
    {
        director().getTouchDispatcher().touchBegan(inWindow(at).x, inWindow(at).y, finger);
    }
    static void touchMoved(const engine::Vec2& at, int finger = 0)
    {
        director().getTouchDispatcher().touchMoved(inWindow(at).x, inWindow(at).y, finger);
    }
    static void touchEnded(const engine::Vec2& at, int finger = 0)
    {
        director().getTouchDispatcher().touchEnded(inWindow(at).x, inWindow(at).y, finger);
    }
    // Picks the card at `slot`, drags it to `to` in a few moves and lets go there.
    void drag(int slot, const engine::Vec2& to)
    {
        const engine::Vec2 from = slotFace(slot);
        touchBegan(from);
        for (int step = 1; step <= 4; ++step) touchMoved(from + (to - from) * (step / 4.0f));
        touchEnded(to);
    }

    // The used columns, in order, each from slot 0 up.
    std::vector<Cards> shownColumns() const
    {
        std::vector<Cards> out;
        for (int c = 0; c < HAND_COLUMNS; ++c) {
            const CardStackInfo& column = view->columns().column(c);
            if (column.count > 0) out.emplace_back(column.cards, column.cards + column.count);
        }
        return out;
    }
    // The picture each visible slot sprite shows, for the slots of used columns.
    bool slotShows(int slot, const std::string& picture) const
    {
        const engine::Sprite* sprite = view->slotSprite(slot);
        return sprite && sprite->isFrameDisplayed(spriteFrameNamed(picture));
    }
    static engine::SpriteFrame* spriteFrameNamed(const std::string& name)
    {
        return engine::SpriteFrameCache::instance().spriteFrameByName(name);
    }

    static std::size_t effectsPlayed(const std::string& name)
    {
        const std::vector<std::string> played = effects();
        return static_cast<std::size_t>(std::count(played.begin(), played.end(), name));
    }

    SceneData& data = m_data;
    RecordingTable* table = nullptr;
    CardView* view = nullptr;
};

}  // namespace cardtest
