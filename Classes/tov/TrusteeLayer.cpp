/*
 * Covers the table with a dimmed layer and a lock that the player drags sideways to call the
 * cancel callback. At rest, basicAction loops the pulse of the lock, the ring and the arrows. A
 * touch on the lock stops the first two and sets m_bDragging, moves then drive the lock directly,
 * and endDrag brings the resting state back however the drag ends. The layer takes touches only
 * while visible.
 */
#include "tov/TrusteeLayer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "core/ScreenHelpers.h"
#include "engine/ActionComposite.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "tov/TablePictures.h"

namespace {

// Before everything on the table and every popup over it.
constexpr int kTouchPriority = INT_MIN;
constexpr int kRingFrames = 5;
// The time unit of the resting animations. The lock, the ring and each arrow all repeat after 8
// steps, 1.6 seconds, which keeps them in phase; a change to one cycle's length must be made in
// the others too.
constexpr float kStep = 0.2f;
constexpr std::uint8_t kRestingOpacity = 130;
constexpr float kRestingScale = 0.9f;
constexpr float kHeldScale = 1.2f;
constexpr float kArrowSpacing = 30;
constexpr float kInnerArrowOffset = 90;

engine::FiniteTimeAction* call(std::function<void()> callback) { return engine::CallFunc::create(std::move(callback)); }

}  // namespace

TrusteeLayer* TrusteeLayer::intWith(const engine::Vec2&) { return finishCreate(new TrusteeLayer()); }

bool TrusteeLayer::init()
{
    if (!engine::Layer::init()) return false;
    m_WinSize = engine::Director::instance().getWinSize();
    // Set before the children are made, because the lock, the ring and addArrows all take their
    // places from it.
    m_StartPoint = engine::Vec2(m_WinSize.width / 2, m_WinSize.height / 2);
    engine::LayerColor* dim = engine::LayerColor::create(engine::Color4B(0, 0, 0, kDimOpacity));
    m_pLock = table_picture::sprite("show_trusteelock.png");
    m_pRing = table_picture::sprite("show_trusteecilcle0.png");
    if (!dim || !m_pLock || !m_pRing) return false;
    addChild(dim);
    m_pLock->setPosition(m_StartPoint);
    addChild(m_pLock, kLockZOrder);
    m_pRing->setPosition(m_StartPoint);
    addChild(m_pRing);
    // Must come before basicAction, which uses every arrow without a null check.
    if (!addArrows()) return false;
    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    basicAction();
    return true;
}

bool TrusteeLayer::addArrows()
{
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < kArrowsPerSide; ++i) {
            engine::Sprite* arrow = table_picture::sprite("show_trusteearrow.png");
            if (!arrow) return false;
            // With i = 1 the offset is 90 + 30 = 120, so that pair stands 120 to the right and to
            // the left of the middle.
            const float offset = kInnerArrowOffset + i * kArrowSpacing;
            arrow->setPosition(m_StartPoint.x + (side == 0 ? offset : -offset), m_StartPoint.y);
            arrow->setFlipX(side == 1);
            arrow->setOpacity(0);
            addChild(arrow);
            // The right side fills the first kArrowsPerSide slots and the left side the next;
            // basicAction finds the arrows by the same formula.
            m_pArrows[side * kArrowsPerSide + i] = arrow;
        }
    return true;
}

// Old actions are stopped first, so calling this again after a drag restarts the loops instead of
// running two sets on the same sprites.
void TrusteeLayer::basicAction()
{
    m_pLock->stopAllActions();
    m_pRing->stopAllActions();
    m_pLock->setPosition(m_StartPoint);
    m_pLock->setOpacity(kRestingOpacity);
    m_pLock->setScale(kRestingScale);
    m_pRing->setVisible(false);

    // One step to grow and brighten, six to hold, one to fade. The closing call sets the scale
    // back to 0.9, which the fade leaves at 1, so that the next round can grow again.
    m_pLock->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::Spawn::create(engine::ScaleTo::create(kStep, 1), engine::FadeTo::create(kStep, 255)),
        engine::DelayTime::create(6 * kStep), engine::FadeTo::create(kStep, kRestingOpacity), call([this] {
            m_pLock->setOpacity(kRestingOpacity);
            m_pLock->setScale(kRestingScale);
        }))));

    std::vector<engine::SpriteFrame*> frames;
    for (int i = 0; i < kRingFrames; ++i)
        if (engine::SpriteFrame* frame = spriteFrame("show_trusteecilcle" + std::to_string(i) + ".png"))
            frames.push_back(frame);
    // Hidden for one step, then five frames of one step each and two more steps on show, 8 in all
    // when every frame is found.
    m_pRing->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::DelayTime::create(kStep), engine::Show::create(),
                                 engine::Animate::create(engine::Animation::create(frames, kStep)),
                                 engine::DelayTime::create(2 * kStep), engine::Hide::create())));

    // The pairs light up one after another outwards: each waits a step longer than the pair
    // inside it, and the cycle ends as long after its fade as it waited less.
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < kArrowsPerSide; ++i) {
            engine::Sprite* arrow = m_pArrows[side * kArrowsPerSide + i];
            arrow->stopAllActions();
            arrow->setOpacity(0);
            // Pair 0 waits 1 step before and 2 after, pair 1 waits 2 and 1; with 5 steps of fading
            // and holding between, each adds up to 8. The closing wait reaches 0 at i = 2, so a
            // further pair would need other timing.
            arrow->runAction(engine::RepeatForever::create(engine::Sequence::create(
                engine::DelayTime::create((i + 1) * kStep), engine::FadeTo::create(2 * kStep, 255),
                engine::DelayTime::create(kStep), engine::FadeTo::create(2 * kStep, 0),
                engine::DelayTime::create((2 - i) * kStep))));
        }
}

void TrusteeLayer::setVisible(bool visible)
{
    // A drag cut short by hiding is ended here, so the layer comes back with the lock in the
    // middle and no drag pending.
    if (!visible && m_bDragging) endDrag();
    engine::Layer::setVisible(visible);
    setTouchEnabled(visible);
}

void TrusteeLayer::resert()
{
    m_pLock->setPosition(m_StartPoint);
    m_pLock->setScale(1);
}

bool TrusteeLayer::onTouchBegan(engine::Touch* touch)
{
    const engine::Vec2 point = touch->getLocation();
    if (m_pLock->getBoundingBox().containsPoint(point)) {
        // The pulse would otherwise keep overwriting the scale and opacity that the drag sets. The
        // arrows go on running as a guide.
        m_pLock->stopAllActions();
        m_pRing->stopAllActions();
        m_pLock->setPositionX(point.x);
        m_pLock->setScale(kHeldScale);
        m_pLock->setOpacity(255);
        m_pRing->setVisible(false);
        m_bDragging = true;
    }
    // Nothing below the lock may be touched, whether the lock was caught or not.
    return true;
}

void TrusteeLayer::onTouchMoved(engine::Touch* touch)
{
    if (!m_bDragging) return;
    const float x = touch->getLocation().x;
    if (std::fabs(x - m_WinSize.width / 2) > kCancelDistance) {
        // Returns at once, because onCancelAuto has put the lock back in the middle and the lines
        // below would move it away again.
        onCancelAuto();
        return;
    }
    m_pLock->setPositionX(x);
    // The lock fades and shrinks with its distance: 55 away gives opacity 200 and scale 200 / 255
    // + 0.2, about 0.98. In the middle the scale is 1.2, equal to kHeldScale, so the first move
    // makes no jump. The limit of 255 keeps the opacity from wrapping below 0.
    const int distance = std::min(255, static_cast<int>(std::fabs(x - m_StartPoint.x)));
    m_pLock->setOpacity(static_cast<std::uint8_t>(255 - distance));
    m_pLock->setScale((255 - distance) / 255.0f + 0.2f);
}

void TrusteeLayer::onTouchEnded(engine::Touch*)
{
    if (m_bDragging) endDrag();
}

void TrusteeLayer::onTouchCancelled(engine::Touch*)
{
    if (m_bDragging) endDrag();
}

void TrusteeLayer::endDrag()
{
    // With the flag cleared, the remaining moves and the end of the same touch do nothing, so one
    // drag cancels at most once.
    m_bDragging = false;
    for (engine::Sprite* arrow : m_pArrows) {
        arrow->stopAllActions();
        arrow->setOpacity(0);
    }
    basicAction();
}

void TrusteeLayer::onCancelAuto()
{
    // The lock is let go first: the layer may be hidden before this touch ends.
    endDrag();
    // Called last, when the resting state is already restored; a setVisible(false) from the
    // callback then finds no drag to end.
    if (m_OnCancelAuto) m_OnCancelAuto();
}
