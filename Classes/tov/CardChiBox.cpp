/*
 * Shows the three-card groups a player can choose from as columns on a stretched frame, and turns
 * a touch on a column into a selection for the chain. setCard reads the box's type and right edge,
 * so both must be in place before it; it copies the offer into members, which showOption draws and
 * onTouchBegan later reads. The touch handler is registered only through setVisible(true), and
 * hiding, leaving the scene or destruction removes it. A touch must claim the chain before it
 * selects, and the claim is given back when the touch ends or the handler goes.
 */
#include "tov/CardChiBox.h"

#include <algorithm>
#include <cmath>

#include "core/ScreenHelpers.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Touch.h"
#include "rules/Card.h"
#include "tov/TablePictures.h"

namespace {

constexpr char kFramePicture[] = "dakuang.png";
constexpr char kChiTitle[] = "chipai.png";
constexpr char kCompareTitle[] = "bipai.png";
constexpr char kBlankCard[] = "acount_zipxxtm.png";
constexpr char kMarkerPicture[] = "xiaopaixuanzhong.png";
constexpr int kCardZOrder = 2;
constexpr int kMarkerZOrder = 3;
constexpr int kCloseZOrder = 2;
constexpr float kTitleDrop = 20;
// The middle card's height below the frame's centre, and the step between the three cards.
constexpr float kMiddleCardDrop = 15;
constexpr float kCardStep = 40;
constexpr float kCloseButtonScale = 0.6f;

engine::TouchDispatcher& touchDispatcher() { return engine::Director::instance().getTouchDispatcher(); }

// Grows the box by the margin on all four sides: 40 × 60 at (10, 10) with margin 5 becomes 50 × 70
// at (5, 5).
engine::Rect widened(const engine::Rect& box, float margin)
{
    return engine::Rect(box.origin.x - margin, box.origin.y - margin, box.size.width + 2 * margin,
                        box.size.height + 2 * margin);
}

}  // namespace

CardChiBox* CardChiBox::create() { return finishCreate(new CardChiBox()); }

// The chain may be gone already: its children outlive it.
CardChiBox::~CardChiBox() { touchDispatcher().removeHandler(this); }

bool CardChiBox::init()
{
    if (!engine::Node::init()) return false;
    for (engine::Sprite*& card : m_pCardSprites) {
        card = table_picture::sprite(kBlankCard);
        if (!card) return false;
        addChild(card, kCardZOrder);
    }
    m_pSelectionMarker = table_picture::sprite(kMarkerPicture);
    if (!m_pSelectionMarker) return false;
    m_pSelectionMarker->setScale(1.2f, 1.5f);
    m_pSelectionMarker->setAnchorPoint(engine::Vec2(0.5f, 0));
    m_pSelectionMarker->setVisible(false);
    addChild(m_pSelectionMarker, kMarkerZOrder);
    // The position is the bottom right corner, so a wider offer grows to the left of m_fRightEdge.
    setAnchorPoint(engine::Vec2(1, 0));
    return true;
}

// --- layout ----------------------------------------------------------------------------------

void CardChiBox::setCard(int count, const tagChiCardInfo* options, const uint8_t counts[CARD_INDEX_COUNT])
{
    replaceTitleAndCloseButton();
    // Whatever was laid out before is not an option of this offer any more.
    m_nOptionCount = 0;
    // A negative count lays out nothing, and options past MAX_CHI_OPTIONS are dropped.
    count = std::max(0, std::min(count, static_cast<int>(MAX_CHI_OPTIONS)));
    if (count > 0 && options && counts && replaceFrame(count)) {
        // A smaller offer would otherwise leave cards of the previous one standing.
        for (engine::Sprite* card : m_pCardSprites) card->setVisible(false);
        // Copies are kept because showOption reorders the cards in place and touches read them
        // long after this call.
        std::copy(options, options + count, m_Options);
        std::copy(counts, counts + CARD_INDEX_COUNT, m_cbCardIndex);
        m_nOptionCount = count;
        const engine::Size window = engine::Director::instance().getWinSize();
        setPosition(m_fRightEdge, kBottom * window.height);
        const float columnWidth = std::floor(m_pFrame->getContentSize().width / count);
        for (int k = 0; k < count; ++k) showOption(k, columnWidth);
    }
    // The frame may come from an earlier call; the new title and button are placed on it even when
    // nothing was laid out.
    if (!m_pFrame) return;
    const engine::Size size = m_pFrame->getContentSize();
    if (m_pTitle) m_pTitle->setPosition(size.width / 2, size.height - kTitleDrop);
    if (m_pCloseMenu) m_pCloseMenu->setPosition(size.width, size.height);
}

void CardChiBox::replaceTitleAndCloseButton()
{
    if (m_pTitle) m_pTitle->removeFromParent();
    if (m_pCloseMenu) m_pCloseMenu->removeFromParent();
    m_pTitle = table_picture::sprite(m_nType == 1 ? kChiTitle : kCompareTitle);
    if (m_pTitle) addChild(m_pTitle, kCloseZOrder);
    // Cleared before the early return, or setCard would position the menu just removed.
    m_pCloseMenu = nullptr;
    if (m_nType == 1) return;
    engine::MenuItemSprite* close =
        table_picture::button("xiaochacha1.png", "xiaochacha2.png", [this](engine::Ref* sender) { closeBox(sender); });
    if (!close) return;
    close->setScale(kCloseButtonScale);
    close->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_pCloseMenu = engine::Menu::create({close});
    if (m_pCloseMenu) addChild(m_pCloseMenu, kCloseZOrder);
}

// The new frame is built before the old one is removed, so a failure leaves the old one in place.
bool CardChiBox::replaceFrame(int count)
{
    engine::SpriteFrame* picture = spriteFrame(kFramePicture);
    if (!picture) return false;
    const engine::Size size = picture->originalSize();
    engine::Scale9Sprite* frame =
        engine::Scale9Sprite::create(picture, engine::Rect(2, 5, size.width - 4, size.height - 25));
    if (!frame) return false;
    if (m_pFrame) m_pFrame->removeFromParent();
    m_pFrame = frame;
    // A single option gets more than its share to keep the box from being too narrow: for a
    // picture 100 wide, one option gives 200, two give 300, three give 450.
    const float width = count == 1 ? 2 * size.width : 1.5f * count * size.width;
    m_pFrame->setPreferredSize(engine::Size(width, size.height));
    setContentSize(m_pFrame->getContentSize());
    m_pFrame->setPosition(width / 2, size.height / 2);
    addChild(m_pFrame, -1);
    return true;
}

void CardChiBox::showOption(int k, float columnWidth)
{
    tagChiCardInfo& option = m_Options[k];
    // Points into m_Options, so the swap below also changes what the chain receives: with 5
    // offered, 5 6 7 becomes 7 6 5.
    uint8_t* group = option.cardData[0];
    // The offered card goes on top.
    for (int i = 0; i < 2; ++i)
        if (group[i] == option.centerCard) {
            std::swap(group[i], group[2]);
            break;
        }
    // Centre of the column: with columns 83 wide the centres are 41.5, 124.5 and 207.5.
    const float x = k * columnWidth + columnWidth / 2;
    const float middle = m_pFrame->getContentSize().height / 2 - kMiddleCardDrop;
    bool offeredDimmed = false;
    // Top card first, so that each lower card is drawn over the foot of the one above it and
    // every card's numeral shows.
    for (int i = 2; i >= 0; --i) {
        engine::Sprite* card = m_pCardSprites[3 * k + i];
        table_picture::show(*card, table_picture::handCard(group[i]));
        card->setScale(kCardScale);
        card->setPosition(x, middle + (i - 1) * kCardStep);
        // Only the topmost match counts as the offered card, so a group of three equal cards still
        // has just one drawn with the other opacity.
        const bool offered = !offeredDimmed && group[i] == option.centerCard;
        offeredDimmed = offeredDimmed || offered;
        card->setOpacity(offered ? kOfferedCardOpacity : 255);
        card->setVisible(true);
        reorderChild(card, kCardZOrder);
    }
}

// --- touches ---------------------------------------------------------------------------------

void CardChiBox::setVisible(bool visible)
{
    engine::Node::setVisible(visible);
    if (visible) {
        registerWithTouchDispatcher();
        return;
    }
    removeTouchDisatcher();
    m_pSelectionMarker->setVisible(false);
}

void CardChiBox::registerWithTouchDispatcher()
{
    // Showing a box that is already shown must not register it twice.
    if (!touchDispatcher().isRegistered(this)) touchDispatcher().addTargetedHandler(this, kTouchPriority, false);
}

void CardChiBox::removeTouchDisatcher()
{
    touchDispatcher().removeHandler(this);
    // A box hidden in mid-touch gets no end of that touch, so the claim is given back here.
    if (m_pChain) m_pChain->releaseChiTouch(this);
}

bool CardChiBox::isTakingTouches() const { return touchDispatcher().isRegistered(this); }

void CardChiBox::onExit()
{
    removeTouchDisatcher();
    engine::Node::onExit();
}

// Three sprites belong to each option, so index 4 is option 1. Where widened cards overlap, the
// lower index wins; a point on no card gives -1.
int CardChiBox::optionAt(const engine::Vec2& worldPoint) const
{
    const engine::Vec2 point = convertToNodeSpace(worldPoint);
    for (int index = 0; index < 3 * m_nOptionCount; ++index)
        if (widened(m_pCardSprites[index]->getBoundingBox(), kHitMargin).containsPoint(point)) return index / 3;
    return -1;
}

bool CardChiBox::onTouchBegan(engine::Touch* touch)
{
    // Hidden with the operation box too: the box hides its chain whenever it closes.
    if (!m_pChain || !isVisible()) return false;
    const int picked = optionAt(touch->getLocation());
    // The claim comes after the hit test, so a touch beside the cards never takes it.
    if (picked < 0 || !m_pChain->claimChiTouch(this)) return false;

    uint8_t left[CARD_INDEX_COUNT];
    std::copy(std::begin(m_cbCardIndex), std::end(m_cbCardIndex), left);
    const tagChiCardInfo& option = m_Options[picked];
    // Works on a copy, so each new pick starts from the full counts; the chain is told of the pick
    // whatever the result.
    const bool taken = m_GameLogic.RemoveCard(left, option.cardData[0], 3);
    // The cards of a column share one x, so the first will do.
    m_pSelectionMarker->setPosition(m_pCardSprites[3 * picked]->getPositionX(), kMarkerY);
    m_pSelectionMarker->setVisible(true);
    m_pChain->SetSelectCard(option, m_nType, left, taken);
    return true;
}

void CardChiBox::onTouchEnded(engine::Touch*)
{
    // Only the claim ends with the touch; the marker stays on the picked column.
    if (m_pChain) m_pChain->releaseChiTouch(this);
}

void CardChiBox::onTouchCancelled(engine::Touch*)
{
    if (m_pChain) m_pChain->releaseChiTouch(this);
}

void CardChiBox::closeBox(engine::Ref*)
{
    if (m_pChain && m_nType > 1) m_pChain->chiBoxClosed(m_nType);
}
