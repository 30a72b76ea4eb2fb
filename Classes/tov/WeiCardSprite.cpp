/*
 * Stacks three card pictures and swaps all of them between back and face for a short peek. The
 * factory builds the stack, and onEnter and onExit tie touch handling to the time the sprite is on
 * stage. A touch accepted by onTouchBegan shows the faces and starts a tagged delay, whose end
 * calls weiCardRcoverBack.
 */
#include "tov/WeiCardSprite.h"

#include <string>

#include "core/ScreenHelpers.h"
#include "engine/ActionComposite.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Touch.h"
#include "tov/SceneData.h"
#include "tov/TablePictures.h"

namespace {

constexpr int kPeekActionTag = 1;

engine::TouchDispatcher& touchDispatcher() { return engine::Director::instance().getTouchDispatcher(); }

// A hidden ancestor hides the node too, though the node's own flag stays set, so the whole chain
// up to the root is checked.
bool shownInTree(const engine::Node* node)
{
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

}  // namespace

WeiCardSprite* WeiCardSprite::WeiCardSpriteWith(uint8_t card, int seat)
{
    engine::SpriteFrame* back = spriteFrame(table_picture::kTableCardBack);
    if (!back) return nullptr;
    auto* sprite = new WeiCardSprite();
    if (!sprite->initWithSpriteFrame(back) || !sprite->initWeiPaiCard(card, seat)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

bool WeiCardSprite::initWeiPaiCard(uint8_t card, int seat)
{
    m_pSecondCard = addStandingCard(kCardStep, -1);
    m_pThirdCard = addStandingCard(2 * kCardStep, -2);
    if (!m_pSecondCard || !m_pThirdCard) return false;
    m_cbCard = card;
    m_nSeat = seat;
    return true;
}

engine::Sprite* WeiCardSprite::addStandingCard(float height, int zOrder)
{
    engine::Sprite* standing = table_picture::sprite(table_picture::kTableCardBack);
    if (!standing) return nullptr;
    // Anchored at the bottom middle and placed at half its width, the card lines up with the left
    // edge of the sprite, and `height` is where its lower edge stands.
    standing->setAnchorPoint(engine::Vec2(0.5f, 0));
    standing->setPosition(standing->getContentSize().width / 2, height);
    addChild(standing, zOrder);
    return standing;
}

void WeiCardSprite::onEnter()
{
    engine::Sprite::onEnter();
    touchDispatcher().addTargetedHandler(this, kTouchPriority, false);
}

void WeiCardSprite::onExit()
{
    touchDispatcher().removeHandler(this);
    engine::Sprite::onExit();
}

engine::Rect WeiCardSprite::touchBox() const
{
    const engine::Rect box = getBoundingBox();
    const float height = box.size.height;
    // With a box 30 high starting at y 100, the area runs from 70 to 190 less 30, that is up to
    // 160.
    return engine::Rect(box.origin.x, box.origin.y - height, box.size.width, 3 * height);
}

bool WeiCardSprite::onTouchBegan(engine::Touch* touch)
{
    // The parent is needed because touchBox is in the parent's space.
    if (!getParent() || !shownInTree(this)) return false;
    const engine::Vec2 point = getParent()->convertToNodeSpace(touch->getLocation());
    if (!touchBox().containsPoint(point)) return false;
    if (m_nSeat != VIEW_SEAT_ME) return false;

    showOnAllCards(table_picture::tableCard(m_cbCard).c_str());
    m_bShowingFaces = true;
    // A second touch during the peek starts its second again.
    stopActionByTag(kPeekActionTag);
    // The wait runs as an action of this sprite; the tag lets the next touch find and stop it, or
    // the older wait would turn the cards back too early.
    engine::Action* restore = runAction(engine::Sequence::create(
        engine::DelayTime::create(kPeekSeconds), engine::CallFunc::create(this, &WeiCardSprite::weiCardRcoverBack)));
    restore->setTag(kPeekActionTag);
    return true;
}

void WeiCardSprite::weiCardRcoverBack()
{
    showOnAllCards(table_picture::kTableCardBack);
    m_bShowingFaces = false;
}

void WeiCardSprite::showOnAllCards(const char* frameName)
{
    table_picture::show(*this, frameName);
    table_picture::show(*m_pSecondCard, frameName);
    table_picture::show(*m_pThirdCard, frameName);
}
