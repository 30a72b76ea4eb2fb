/*
 * Turns an offer on the card in play into a single answer for the decision sink. setButtonStatus
 * enables the buttons, and actionIn shows them and opens the box. Peng, hu and cancel answer
 * straight away; chi, which needs setData first, counts the hand and opens option box 1. Each pick
 * returns through SetSelectCard, which records it in the shared SceneData and either sends the chi
 * or opens the next box on the counts that remain. m_bOpen is raised by actionIn and lowered by
 * every close, and a button or pick that finds it down sends nothing.
 */
#include "tov/OprationBox.h"

#include <algorithm>
#include <string>

#include "core/ScreenHelpers.h"
#include "engine/ActionComposite.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "protocol/GameProtocol.h"
#include "rules/Card.h"
#include "tov/SceneData.h"
#include "tov/TableMessages.h"
#include "tov/TablePictures.h"

namespace {

// The chain's own actions on its boxes, so that going back stops a shrink without stopping a
// slide still under way.
constexpr int kShrinkActionTag = 1;
constexpr int kSlideActionTag = 2;
// The buttons show one after another, this far apart.
constexpr float kButtonDelay = 0.05f;
// Slots of cbOperateRequest: 0 takes the kind picked in box 1 and 1 the operation code, which
// leaves slots 2 and 3 for boxes 2 and 3 under their own numbers.
constexpr int kOperateRequestChiKind = 0;
constexpr int kOperateRequestCode = 1;

bool isFullSize(const engine::Node& node) { return node.getScale() > 0.99f; }

}  // namespace

OprationBox* OprationBox::create() { return finishCreate(new OprationBox()); }

OprationBox::~OprationBox()
{
    // A box held elsewhere must not call back into a destroyed chain. The boxes are still children
    // at this point, as the Node base is torn down after this body; entries are null where init
    // failed early.
    for (CardChiBox* chain : m_pChiBoxes)
        if (chain) chain->setChain(nullptr);
}

bool OprationBox::init()
{
    if (!engine::Node::init()) return false;
    const engine::Size window = engine::Director::instance().getWinSize();
    m_pBackground = table_picture::sprite("oprate_back.png");
    if (!m_pBackground) return false;
    m_pBackground->setAnchorPoint(engine::Vec2(1, 0.5f));
    m_pBackground->setPosition(window.width, 0.45f * window.height);
    addChild(m_pBackground);
    if (!buildButtons()) return false;
    for (int type = 1; type <= kChainBoxes; ++type) {
        CardChiBox* chain = CardChiBox::create();
        if (!chain) return false;
        chain->setType(type);
        chain->setChain(this);
        chain->setVisible(false);
        addChild(chain);
        m_pChiBoxes[type - 1] = chain;
    }
    return true;
}

engine::MenuItemSprite* OprationBox::makeButton(const char* pictures, void (OprationBox::*pressed)(engine::Ref*))
{
    const std::string name = pictures;
    engine::Sprite* normal = table_picture::sprite(name + "0.png");
    if (!normal) return nullptr;
    engine::MenuItemSprite* button = engine::MenuItemSprite::create(
        normal, table_picture::sprite(name + "1.png"), table_picture::sprite(name + "2.png"), this, pressed);
    if (button) button->setVisible(false);
    return button;
}

bool OprationBox::buildButtons()
{
    m_pChiButton = makeButton("oprate_chi", &OprationBox::chi);
    m_pPengButton = makeButton("oprate_peng", &OprationBox::pen);
    m_pHuButton = makeButton("oprate_hu", &OprationBox::hu);
    engine::Sprite* cancel = table_picture::sprite("dachacha1.png");
    if (cancel)
        m_pCancelButton =
            engine::MenuItemSprite::create(cancel, table_picture::sprite("dachacha2.png"),
                                           table_picture::sprite("dachacha2.png"), this, &OprationBox::close);
    if (!m_pChiButton || !m_pPengButton || !m_pHuButton || !m_pCancelButton) return false;
    m_pCancelButton->setVisible(false);
    engine::Menu* menu = engine::Menu::create({m_pHuButton, m_pPengButton, m_pChiButton, m_pCancelButton});
    if (!menu) return false;
    const engine::Size back = m_pBackground->getContentSize();
    menu->setPosition(0.48f * back.width, 0.4f * back.height);
    menu->alignItemsHorizontallyWithPadding(0);
    // Has to follow the alignment, which would otherwise overwrite it: cancel moves to one
    // chi-button width right of chi, and a little higher.
    m_pCancelButton->setPosition(m_pChiButton->getPositionX() + m_pChiButton->getContentSize().width,
                                 0.1f * back.height);
    m_pBackground->addChild(menu);
    return true;
}

// --- showing and closing ---------------------------------------------------------------------

void OprationBox::setButtonStatus(bool chi, bool peng, bool hu)
{
    if (!chi && !peng && !hu) {
        m_bOpen = false;
        setVisible(false);
        return;
    }
    m_pChiButton->setEnabled(chi);
    m_pPengButton->setEnabled(peng);
    m_pHuButton->setEnabled(hu);
    for (int type = 1; type <= kChainBoxes; ++type) hideChiBox(type);
}

void OprationBox::actionIn()
{
    setVisible(true);
    m_bOpen = true;
    m_pBackground->stopAllActions();
    m_pBackground->setScale(0);
    m_pBackground->runAction(engine::ScaleTo::create(kButtonGrowSeconds, 1));
    float delay = 0;
    // Delays run 0, 0.05, 0.1 and 0.15 s, so with 0.1 s of growth cancel is full size after 0.25
    // s. Stopping old actions first lets a new offer restart a half-shown row.
    for (engine::MenuItemSprite* button : {m_pChiButton, m_pPengButton, m_pHuButton, m_pCancelButton}) {
        button->stopAllActions();
        button->setVisible(false);
        button->setScale(0);
        button->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::Show::create(),
                                                   engine::ScaleTo::create(kButtonGrowSeconds, 1)));
        delay += kButtonDelay;
    }
}

void OprationBox::close(engine::Ref* sender)
{
    // Read before m_bOpen is lowered. A null sender, as decide gives, never passes, and neither
    // does cancel on a box already closed.
    const bool answered = sender && m_bOpen;
    for (int type = 1; type <= kChainBoxes; ++type) hideChiBox(type);
    for (engine::MenuItemSprite* button : {m_pChiButton, m_pPengButton, m_pHuButton, m_pCancelButton}) {
        button->stopAllActions();
        button->setVisible(false);
    }
    m_bOpen = false;
    setVisible(false);
    if (answered && m_Decide) m_Decide(LOGIC_PASS);
}

void OprationBox::decide(int logicMessage)
{
    // Closing with no sender keeps close from sending LOGIC_PASS too, and the sink finds the box
    // already closed.
    close(nullptr);
    if (m_Decide) m_Decide(logicMessage);
}

// --- the buttons -----------------------------------------------------------------------------

void OprationBox::pen(engine::Ref*)
{
    if (!m_bOpen) return;
    playButtonSound();
    decide(LOGIC_PENG);
}

void OprationBox::hu(engine::Ref*)
{
    if (!m_bOpen) return;
    playButtonSound();
    decide(LOGIC_HU);
}

void OprationBox::chi(engine::Ref*)
{
    if (!m_bOpen || !m_pSceneData) return;
    playButtonSound();
    const SceneData& d = *m_pSceneData;
    // Counted afresh from the hand, since SetSelectCard overwrites m_cbCardIndex with what remains
    // after a pick.
    m_GameLogic.SwitchToCardIndex(d.cbHandCardData, d.localHandLength(), m_cbCardIndex);
    tagChiCardInfo options[MAX_CHI_OPTIONS] = {};
    const int count = m_GameLogic.GetActionChiCard(m_cbCardIndex, d.cbOperateCard, options);
    if (count == 0) return;
    for (int type = 1; type <= kChainBoxes; ++type) {
        hideChiBox(type);
        restoreScale(type);
    }
    openChiBox(1, count, options, m_cbCardIndex);
}

// --- the chain -------------------------------------------------------------------------------

void OprationBox::openChiBox(int type, int count, const tagChiCardInfo* options, const uint8_t counts[CARD_INDEX_COUNT])
{
    float rightEdge = kChiRightEdge;
    // Boxes count at full width here: with widths 100 and 80 before it, box 3 starts at 740 - 180
    // = 560. shrinkBehind then closes the gap.
    for (int before = 1; before < type; ++before) rightEdge -= box(before)->getContentSize().width;
    CardChiBox* opened = box(type);
    opened->stopActionByTag(kSlideActionTag);
    opened->setRightEdge(rightEdge);
    opened->setCard(count, options, counts);
    opened->setScale(1);
    opened->setVisible(true);
}

void OprationBox::shrinkBehind(int type, float slide)
{
    CardChiBox* shrinking = box(type);
    // No touches on this box while the chain moves; moveCallBack gives them back at the end of the
    // slide.
    shrinking->removeTouchDisatcher();
    engine::Action* shrink = shrinking->runAction(engine::ScaleTo::create(kChainSeconds, kShrunkScale));
    shrink->setTag(kShrinkActionTag);
    engine::Action* move =
        box(type + 1)->runAction(engine::Sequence::create(engine::MoveBy::create(kChainSeconds, engine::Vec2(slide, 0)),
                                                          engine::CallFunc::create(this, &OprationBox::moveCallBack)));
    move->setTag(kSlideActionTag);
}

void OprationBox::SetSelectCard(const tagChiCardInfo& option, int boxType, const uint8_t counts[CARD_INDEX_COUNT],
                                bool copyTaken)
{
    if (!m_bOpen || !m_pSceneData || boxType < 1 || boxType > kChainBoxes) return;
    SceneData& d = *m_pSceneData;
    std::copy(counts, counts + CARD_INDEX_COUNT, m_cbCardIndex);
    tagChiCardInfo further[MAX_CHI_OPTIONS] = {};
    const int count = boxType < kChainBoxes ? m_GameLogic.GetActionChiCard(m_cbCardIndex, d.cbOperateCard, further) : 0;
    // copyTaken false ends the chain even when further ways exist, and having no further way ends
    // it whatever copyTaken says. Box 3 never looks for more.
    const bool complete = count == 0 || !copyTaken;
    if (boxType == 1) {
        // A new pick in box 1 wipes kinds left from a chain the player went back on.
        std::fill(std::begin(d.cbOperateRequest), std::end(d.cbOperateRequest), 0);
        d.cbOperateRequest[kOperateRequestCode] = protocol::OPERATE_CHI;
        d.cbOperateRequest[kOperateRequestChiKind] = option.chiKind;
    } else {
        d.cbOperateRequest[boxType] = option.chiKind;
    }
    if (boxType == kChainBoxes || complete) {
        for (int type = 1; type < boxType; ++type) restoreScale(type);
        decide(LOGIC_CHI);
        return;
    }
    // Such a pick opens nothing: the player must pick again, and that pick overwrites the slot
    // written above.
    if (!isFullSize(*box(boxType))) {
        // A second pick in a box already shrunk goes back to that box.
        for (int type = boxType + 1; type <= kChainBoxes; ++type) {
            hideChiBox(type);
            restoreScale(type);
        }
        restoreScale(boxType);
        hideMarker(boxType);
        registerShownBoxes();
        return;
    }
    openChiBox(boxType + 1, count, further, m_cbCardIndex);
    float slide = 0;
    // Each earlier box ends at half size, freeing half its width: with widths 100 and 80, box 2
    // slides by 50 from 640 to 690 and box 3 by 90 from 560 to 650.
    for (int type = 1; type <= boxType; ++type) slide += box(type)->getContentSize().width / 2;
    shrinkBehind(boxType, slide);
}

void OprationBox::moveCallBack()
{
    // Box 3 is left out because it never shrinks: a pick there always completes the chain.
    for (int type = 1; type <= 2; ++type)
        if (box(type)->isVisible()) box(type)->registerWithTouchDispatcher();
}

void OprationBox::chiBoxClosed(int boxType)
{
    if (boxType < 2 || boxType > kChainBoxes) return;
    // Going back from box 2 leaves nothing of the chain after box 1.
    for (int type = boxType; type <= kChainBoxes; ++type) hideChiBox(type);
    // Closing box 3 brings back box 2 and leaves box 1 shrunk; closing box 2 brings back box 1.
    for (int type = boxType - 1; type <= boxType; ++type) {
        restoreScale(type);
        hideMarker(type);
    }
    registerShownBoxes();
}

void OprationBox::hideChiBox(int type)
{
    CardChiBox* hidden = box(type);
    // Stopping the actions keeps a shrink or slide from going on unseen; full scale matters
    // because SetSelectCard reads a smaller box as already picked.
    hidden->stopAllActions();
    hidden->setScale(1);
    hidden->setVisible(false);
}

void OprationBox::restoreScale(int type)
{
    box(type)->stopActionByTag(kShrinkActionTag);
    box(type)->setScale(1);
}

void OprationBox::hideMarker(int type) const { box(type)->selectionMarker()->setVisible(false); }

void OprationBox::registerShownBoxes()
{
    // Needed because hiding a box in mid-slide stops its actions, moveCallBack among them, and the
    // box shrunk behind it would stay without touches.
    for (int type = 1; type <= kChainBoxes; ++type)
        if (box(type)->isVisible()) box(type)->registerWithTouchDispatcher();
}

bool OprationBox::claimChiTouch(const void* chiBox)
{
    // The pointer serves only as an identity. A second box is refused until the holder lets go,
    // while the holder itself may claim again.
    if (m_pTouchHolder && m_pTouchHolder != chiBox) return false;
    m_pTouchHolder = chiBox;
    return true;
}

void OprationBox::releaseChiTouch(const void* chiBox)
{
    if (m_pTouchHolder == chiBox) m_pTouchHolder = nullptr;
}
