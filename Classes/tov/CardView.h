#pragma once
// The cards of the table: the local player's hand along the bottom of the screen, the discard
// rows and weaves of the three seats with their hu xi, the stock with its count, and the deal.
// The hand is where the player touches cards: he drags one to rearrange his columns (onto a
// column, onto a card, or into a new column at either end), and while a card is expected of
// him, lets go of it above the play line to play it.
//
// The shared record is the source of every card shown; the root view (the parent, an
// ICardViewOwner) tells this layer what happened once the action animations have shown it,
// and this layer asks the root view to pass the play on to the logic. The only state of its
// own is the arrangement of the hand.

#include <cstdint>

#include "engine/Layer.h"
#include "rules/GameLogic.h"
#include "tov/HandColumns.h"
#include "tov/SceneData.h"

namespace engine {
class LabelTTF;
class Sprite;
}  // namespace engine
class HuxiCard;
class ICardViewOwner;
class WinHintLayer;
struct tagCardPos;

class CardView : public engine::Layer {
public:
    // The stock picture's tag.
    static constexpr int kStockTag = 20140623;
    // The newest discard of a row, dimmed until the next discard refresh.
    static constexpr int kNewestDiscardTag = 101;
    static constexpr int kDiscardZOrder = -1;
    static constexpr int kWeaveZOrder = 50;
    static constexpr int kHandZOrder = 100;
    static constexpr int kBackdropZOrder = 150;
    static constexpr int kDealZOrder = 300;
    static constexpr int kDragCardZOrder = 200;
    static constexpr int kWinHintZOrder = 250;
    // The play line, as a fraction of the window height: a card let go above it is played.
    static constexpr float kPlayLine = 0.52f;
    // Hand columns stand this far apart; their slots at these heights.
    static constexpr float kColumnPitch = 63;
    static constexpr float kSlotHeights[4] = {50, 110, 170, 230};
    static constexpr uint8_t kDimmed = 100;

    static CardView* create();
    bool init() override;
    ~CardView() override;

    void setData(SceneData& data);
    // The win hint over the hand.
    WinHintLayer* winHint() const { return m_pWinHint; }

    // --- the hand ---
    // A deal step: the first `count` cards of the list, three to a column in their order.
    void setHandCardDate(const uint8_t* cards, int count);
    void showHandCard();
    void sortHandCard(const uint8_t* cards, int count);
    // The local player takes the first card (the banker) and must play.
    void addFirstCard(uint8_t card, uint16_t seat);
    // A card joined the local hand.
    void suppleCardDeal(uint8_t card, uint16_t seat);
    void outCardDeal(uint8_t card, uint16_t seat);
    void penCardDeal(uint8_t card, uint16_t seat);
    void weiCardDeal(uint8_t card, uint16_t seat);
    void tiCardDeal(uint8_t card, uint16_t seat);
    void paoCardDeal(uint8_t card, uint16_t seat);
    // The chi message as kept in ChiCardMessage.
    void chiCardDeal(const uint8_t* chiMessage, uint16_t seat);
    void removeOneCard(uint8_t card);
    void setIsMyTurn(bool myTurn) { m_bMyTurn = myTurn; }
    bool getIsMyTurn() const { return m_bMyTurn; }
    // Auto-play: the first single card of the hand, small one .. big ten.
    void atocmaticOutCard();

    void resortColumnCard(int column) { m_Columns.resortColumnCard(column); }
    void dropCardToButtom(int column) { m_Columns.dropCardToButtom(column); }
    void refreshCardInfo() { m_Columns.refreshCardInfo(); }

    // --- the table ---
    void ShowPoolCard(bool show);
    void ShowLeftCard(int count);
    // One step of the deal animation: every second call flies a card to each seat.
    void sendOneCardAction();
    void refreshDisCard(uint16_t seat, int count);
    void reFreshWeave(uint16_t seat, int weaveCount, const tagWeaveItem* weaves, int huXi);
    // A seat's hu xi rose above its highest so far. Nothing is shown for it.
    void runHuxiChangeAction(uint16_t seat);

    // --- what tests and the root view read ---
    const HandColumns& columns() const { return m_Columns; }
    engine::Sprite* slotSprite(int slot) const { return isHandSlot(slot) ? m_pSlotSprites[slot] : nullptr; }
    engine::Sprite* dragCard() const { return m_pDragCard; }
    engine::Node* handNode() const { return m_pHandNode; }
    engine::Node* discardNode(uint16_t seat) const { return isViewSeat(seat) ? m_pDiscardNodes[seat] : nullptr; }
    HuxiCard* weaveView(uint16_t seat) const { return isViewSeat(seat) ? m_pWeaveViews[seat] : nullptr; }
    engine::LabelTTF* huXiCaption(uint16_t seat) const { return isViewSeat(seat) ? m_pHuXiCaptions[seat] : nullptr; }
    engine::LabelTTF* huXiNumber(uint16_t seat) const { return isViewSeat(seat) ? m_pHuXiNumbers[seat] : nullptr; }
    engine::LabelTTF* stockLabel() const { return m_pStockLabel; }
    float handLeftEdge() const { return m_fHandLeft; }
    float handRightEdge() const { return m_fHandRight; }
    int columnTotal() const { return m_nColumnTotal; }

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;
    void onExit() override;

protected:
    CardView() = default;

private:
    void makeHuXiLabels();
    void makeStock();
    void makeHandNodes();
    engine::Sprite* makeSlotSprite(uint8_t card, const engine::Vec2& position, int zOrder);

    // Drag and drop.
    int slotAt(const engine::Vec2& point) const;
    bool isKanCardInHand(uint8_t card) const;
    bool pickCard(int slot);
    bool playPickedCard(const engine::Vec2& point);
    bool dropIntoNewColumn(const engine::Vec2& point);
    bool dropInsideHand(const engine::Vec2& point);
    void rearranged(bool relaid);
    void endDrag();
    void removeDragCard();
    bool isInsideWindow(const engine::Vec2& point) const;
    // The card picked by the drag under way, if it still lies where it was picked.
    uint8_t draggedCard() const;
    bool handHolds(uint8_t card) const;
    void postDragHint(const engine::Vec2& point);
    ICardViewOwner* owner() const;
    void playCard(uint8_t card);

    void removeCopies(uint8_t card, uint16_t seat, int copies);
    void resortFromRecord();
    void showHuXi(uint16_t seat, int huXi);
    // The seat's number, and a caption just wide enough to frame it.
    void layOutHuXi(uint16_t seat, int huXi);
    void flyDealCard(const engine::Vec2& from, const engine::Vec2& to, float rotation, bool mirrored);

    HandColumns m_Columns;
    uint8_t m_cbDealtCards[20] = {};
    engine::Sprite* m_pSlotSprites[HAND_SLOTS] = {};
    int m_nDealtCount = 0;
    engine::Vec2 m_PickOrigin;
    int m_nPickedSlot = NO_SLOT;
    engine::Sprite* m_pDragCard = nullptr;
    engine::Size m_WinSize;
    CGameLogic m_GameLogic;
    HuxiCard* m_pWeaveViews[VIEW_SEATS] = {};
    engine::LabelTTF* m_pHuXiCaptions[VIEW_SEATS] = {};
    engine::LabelTTF* m_pHuXiNumbers[VIEW_SEATS] = {};
    // How wide one space of the hu xi captions is, measured once.
    float m_fCaptionSpaceWidth = 1;
    SceneData* m_pData = nullptr;
    WinHintLayer* m_pWinHint = nullptr;
    float m_fHandLeft = 0;
    float m_fHandRight = 0;
    int m_nColumnTotal = 0;
    bool m_bMyTurn = false;
    bool m_bRelaid = false;
    engine::Node* m_pDiscardNodes[VIEW_SEATS] = {};
    int m_nHighestHuXi[VIEW_SEATS] = {};
    engine::Sprite* m_pHandBackdrop = nullptr;
    engine::LabelTTF* m_pStockLabel = nullptr;
    int m_nDealCounter = 0;
    engine::Node* m_pHandNode = nullptr;
    tagCardPos* m_pDropPoint = nullptr;

    // The finger that drags, and the card it picked: a drag ends with that finger, and a drop
    // acts only on that card.
    int m_nDragTouchId = -1;
    uint8_t m_cbPickedCard = 0;
    // A card played by dragging leaves the hand when the server's play comes back: this card,
    // from the slot it was dragged from while the hand has not moved since.
    uint8_t m_cbPlayedCard = 0;
    int m_nPlayedSlot = NO_SLOT;
};
