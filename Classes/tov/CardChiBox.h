#pragma once
// One box of the chi choice: a framed row of up to six ways to chi the offered card, each drawn
// as a column of three small hand cards with the offered card on top (dimmed). Box 1 lists the
// chi itself; boxes 2 and 3 list the ways to put down a further copy of the offered card that
// the chosen way leaves in the hand (the compare step), and carry a close button to go back.
//
// The box takes touches through its own registration while it is shown and hands the option
// picked to its chain (the operation box), which decides what comes next. Only the options of
// the offer now shown can be picked: the card sprites of an earlier, longer offer stay in the
// box as transparent leftovers and are never tested.

#include <cstdint>

#include "engine/Node.h"
#include "engine/TouchDispatcher.h"
#include "rules/GameLogic.h"

namespace engine {
class Menu;
class Scale9Sprite;
class Sprite;
}  // namespace engine

// What an option box asks of the chain it belongs to.
class IChiChain {
public:
    // Option `option` of box `boxType` was picked; `counts` is what the box's count array
    // holds without the option's first group, `copyTaken` whether that group could be taken
    // from it (false when it needs a copy of the offered card the count array lacks).
    virtual void SetSelectCard(const tagChiCardInfo& option, int boxType, const uint8_t counts[CARD_INDEX_COUNT],
                               bool copyTaken) = 0;
    // The close button of box `boxType` (2 or 3).
    virtual void chiBoxClosed(int boxType) = 0;
    // One box at a time handles a touch: a box asks for it before it handles one and gives it
    // back when the touch ends or the box stops taking touches.
    virtual bool claimChiTouch(const void* box) = 0;
    virtual void releaseChiTouch(const void* box) = 0;

protected:
    ~IChiChain() = default;
};

class CardChiBox : public engine::Node, public engine::TouchHandler {
public:
    static constexpr int kTouchPriority = -200;
    static constexpr int kCardSprites = 3 * static_cast<int>(MAX_CHI_OPTIONS);
    static constexpr float kCardScale = 0.6f;
    // A card is hit this far outside its picture, all round.
    static constexpr float kHitMargin = 10;
    // The offered card shown in an option.
    static constexpr uint8_t kOfferedCardOpacity = 180;
    // The box's bottom edge, as a fraction of the window height.
    static constexpr float kBottom = 0.56f;
    static constexpr float kMarkerY = 8;

    static CardChiBox* create();
    bool init() override;
    ~CardChiBox() override;

    void setChain(IChiChain* chain) { m_pChain = chain; }
    void setType(int type) { m_nType = type; }
    int getType() const { return m_nType; }
    // x of the box's right edge; the chain lines its boxes up from the right.
    void setRightEdge(float x) { m_fRightEdge = x; }
    float rightEdge() const { return m_fRightEdge; }

    // Lays out `count` options (at most six) computed from `counts`.
    void setCard(int count, const tagChiCardInfo* options, const uint8_t counts[CARD_INDEX_COUNT]);
    // Shown: registered for touches. Hidden: unregistered, its selection marker hidden.
    void setVisible(bool visible) override;
    void registerWithTouchDispatcher();
    void removeTouchDisatcher();
    // Its close button.
    void closeBox(engine::Ref* sender);

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;
    void onExit() override;

    // --- what the chain and tests read ---
    int optionCount() const { return m_nOptionCount; }
    const tagChiCardInfo& option(int k) const { return m_Options[k]; }
    engine::Sprite* cardSprite(int index) const { return m_pCardSprites[index]; }
    engine::Sprite* selectionMarker() const { return m_pSelectionMarker; }
    engine::Scale9Sprite* frame() const { return m_pFrame; }
    engine::Sprite* title() const { return m_pTitle; }
    engine::Menu* closeMenu() const { return m_pCloseMenu; }
    bool isTakingTouches() const;
    // The option whose card lies under `worldPoint`, or -1.
    int optionAt(const engine::Vec2& worldPoint) const;

protected:
    CardChiBox() = default;

private:
    void replaceTitleAndCloseButton();
    bool replaceFrame(int count);
    void showOption(int k, float columnWidth);

    engine::Sprite* m_pSelectionMarker = nullptr;
    int m_nType = 0;
    float m_fRightEdge = 0;
    tagChiCardInfo m_Options[MAX_CHI_OPTIONS] = {};
    int m_nOptionCount = 0;
    engine::Sprite* m_pCardSprites[kCardSprites] = {};
    uint8_t m_cbCardIndex[CARD_INDEX_COUNT] = {};
    engine::Scale9Sprite* m_pFrame = nullptr;
    engine::Sprite* m_pTitle = nullptr;
    engine::Menu* m_pCloseMenu = nullptr;
    IChiChain* m_pChain = nullptr;
    CGameLogic m_GameLogic;
};
