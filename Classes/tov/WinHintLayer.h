#pragma once
// The win hint on the hand: while the player must play, a mark on every card whose play
// leaves his hand waiting to win; touching and holding such a card shows the cards that would
// then win, the hu xi each win brings and how many copies of it he has not seen yet. While he
// waits, a small panel shows what his hand waits on, with the same figures. A switch on the
// table turns it on and off (a stored setting, on until turned off).
//
// It reads the shared record and the hand view's cards, and is told the view messages only to
// know whether the card in play lies face up. The hint is worked out again only when what it
// depends on changed, so holding it current costs a comparison a frame.

#include <cstdint>
#include <vector>

#include "engine/Layer.h"
#include "tov/TableHint.h"

namespace engine {
class LabelTTF;
class MenuItemSprite;
class Sprite;
}  // namespace engine
class CardView;

class WinHintLayer : public engine::Layer {
public:
    // A held card shows its panel after this long without moving away.
    static constexpr float kHoldSeconds = 0.45f;
    static constexpr float kHoldSlack = 12;
    // Before the hand view, so that it still drags the card held.
    static constexpr int kTouchPriority = -10;
    static constexpr int kEntriesPerRow = 5;

    static WinHintLayer* create(CardView& cards);
    bool init() override;

    void setData(const SceneData* data) { m_pData = data; }
    // A view message of the logic: whether the card in play is face up.
    void onViewMessage(int message);
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_bEnabled; }

    void update(float elapsed) override;

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;

    // --- what tests read ---
    const TableHint& hint() const { return m_Hint; }
    // The cards marked now, in slot order.
    std::vector<uint8_t> markedCards() const;
    engine::Node* holdPanel() const { return m_pHoldPanel; }
    engine::Node* waitingPanel() const { return m_pWaitingPanel; }
    engine::MenuItemSprite* switchButton() const { return m_pSwitch; }
    // The card whose panel is shown by a hold; 0 for none.
    uint8_t heldCard() const { return m_cbHeldCard; }

protected:
    explicit WinHintLayer(CardView& cards) : m_Cards(cards) {}

private:
    struct Inputs {
        uint8_t hand[CARD_INDEX_COUNT];
        uint8_t visible[CARD_INDEX_COUNT];
        int tableHuXi;
        bool mustPlay;
        bool operator==(const Inputs& other) const;
    };
    Inputs currentInputs() const;
    bool mustPlay() const;
    void refreshMarks();
    void refreshWaitingPanel();
    // A panel of the cards in `waits`: a title, then each card with its hu xi and unseen
    // copies, in rows of kEntriesPerRow.
    engine::Node* makePanel(const char* titleKey, const rules::WaitingCards& waits) const;
    int slotAt(const engine::Vec2& point) const;
    void showHeldPanel(float elapsed);
    void endHold();
    void makeSwitch();
    void toggle(engine::Ref*);

    CardView& m_Cards;
    const SceneData* m_pData = nullptr;
    bool m_bEnabled = true;
    bool m_bCurrentShown = false;
    bool m_bComputed = false;
    Inputs m_LastInputs{};
    TableHint m_Hint;
    std::vector<engine::Sprite*> m_Marks;
    engine::Node* m_pMarkNode = nullptr;
    engine::Node* m_pWaitingPanel = nullptr;
    engine::Node* m_pHoldPanel = nullptr;
    engine::MenuItemSprite* m_pSwitch = nullptr;
    int m_nHeldSlot = -1;
    uint8_t m_cbHeldCard = 0;
    engine::Vec2 m_HoldStart;
};
