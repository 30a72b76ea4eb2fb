#pragma once
// The operation box: the row of buttons at the table's right edge (hu, peng, chi, cancel) with
// which the local player answers an offer of the game server on the card in play. Peng, hu and
// cancel answer at once. Chi opens a chain of up to three option boxes: box 1 lists the ways to
// chi the offered card; a way that leaves a copy of that card in the hand must be followed by a
// way to put the copy down too (box 2, and box 3 for a further copy). When the chain is complete
// the chi kinds chosen are written into the record's cbOperateRequest and the chi goes.
//
// The box answers once per offer: every answer, and every close by the table (the game moved
// on), closes it, and a closed box sends nothing whatever is still touched. Its answers are
// logic messages (LOGIC_CHI, LOGIC_PENG, LOGIC_HU, LOGIC_PASS) handed to its decision sink,
// which the table's root view passes on to the logic.

#include <cstdint>
#include <functional>

#include "engine/Node.h"
#include "rules/GameLogic.h"
#include "tov/CardChiBox.h"

namespace engine {
class Menu;
class MenuItemSprite;
class Sprite;
}  // namespace engine
struct SceneData;

class OprationBox : public engine::Node, public IChiChain {
public:
    using DecisionSink = std::function<void(int logicMessage)>;

    // The option boxes line up leftwards from this x.
    static constexpr float kChiRightEdge = 740;
    static constexpr float kShrunkScale = 0.5f;
    static constexpr float kChainSeconds = 0.5f;
    static constexpr float kButtonGrowSeconds = 0.1f;
    static constexpr int kChainBoxes = 3;

    static OprationBox* create();
    bool init() override;
    ~OprationBox() override;

    void setData(SceneData& data) { m_pSceneData = &data; }
    void setDecisionSink(DecisionSink sink) { m_Decide = std::move(sink); }

    // Shows the buttons one after another (showOprateBox).
    void actionIn();
    // With any offer: the buttons enabled by it, the chain closed. With none: the box hidden.
    void setButtonStatus(bool chi, bool peng, bool hu);
    // Hides everything; the cancel button (a sender) also passes.
    void close(engine::Ref* sender);
    void chi(engine::Ref* sender);
    void pen(engine::Ref* sender);
    void hu(engine::Ref* sender);
    // Option boxes 1 and 2 take touches again once the chain has moved.
    void moveCallBack();

    // --- the chain of option boxes ---
    void SetSelectCard(const tagChiCardInfo& option, int boxType, const uint8_t counts[CARD_INDEX_COUNT],
                       bool copyTaken) override;
    void chiBoxClosed(int boxType) override;
    bool claimChiTouch(const void* box) override;
    void releaseChiTouch(const void* box) override;

    // --- what the root view and tests read ---
    // Shown for an offer and not answered yet.
    bool isOpen() const { return m_bOpen; }
    engine::Sprite* background() const { return m_pBackground; }
    engine::MenuItemSprite* chiButton() const { return m_pChiButton; }
    engine::MenuItemSprite* pengButton() const { return m_pPengButton; }
    engine::MenuItemSprite* huButton() const { return m_pHuButton; }
    engine::MenuItemSprite* cancelButton() const { return m_pCancelButton; }
    // Option box 1, 2 or 3.
    CardChiBox* chiBox(int type) const { return m_pChiBoxes[type - 1]; }

protected:
    OprationBox() = default;

private:
    bool buildButtons();
    engine::MenuItemSprite* makeButton(const char* pictures, void (OprationBox::*pressed)(engine::Ref*));
    CardChiBox* box(int type) const { return m_pChiBoxes[type - 1]; }
    // Box `type` shows `count` options computed from `counts`, lined up left of the boxes
    // before it in the chain.
    void openChiBox(int type, int count, const tagChiCardInfo* options, const uint8_t counts[CARD_INDEX_COUNT]);
    // Box `type` shrinks out of the way, and the box after it slides up to it.
    void shrinkBehind(int type, float slide);
    void hideChiBox(int type);
    void restoreScale(int type);
    void hideMarker(int type) const;
    void registerShownBoxes();
    // The answer is taken: the box closes, then the answer goes.
    void decide(int logicMessage);

    engine::MenuItemSprite* m_pChiButton = nullptr;
    engine::MenuItemSprite* m_pPengButton = nullptr;
    engine::MenuItemSprite* m_pHuButton = nullptr;
    engine::MenuItemSprite* m_pCancelButton = nullptr;
    SceneData* m_pSceneData = nullptr;
    CGameLogic m_GameLogic;
    CardChiBox* m_pChiBoxes[kChainBoxes] = {};
    uint8_t m_cbCardIndex[CARD_INDEX_COUNT] = {};
    engine::Sprite* m_pBackground = nullptr;
    DecisionSink m_Decide;
    bool m_bOpen = false;
    // The option box handling the touch under way, if any.
    const void* m_pTouchHolder = nullptr;
};
