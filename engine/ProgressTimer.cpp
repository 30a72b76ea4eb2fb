/*
 * Draws a sprite's picture cropped to a percentage, and animates that percentage. The timer holds
 * a reference to the sprite but reads only its size and display frame; colour and opacity come
 * from the timer itself. shownFraction() turns percentage, midpoint and change rate into a
 * rectangle of fractions, which draw() cuts down to the frame's stored pixels. The actions change
 * the timer solely through setPercentage(), so its clamping covers them too.
 */
#include "engine/ProgressTimer.h"

#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

#include <algorithm>

namespace engine {
namespace {

float clampUnit(float value) { return std::clamp(value, 0.0f, 1.0f); }

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite)
{
    if (!sprite) return nullptr;
    ProgressTimer* timer = finishCreate(new ProgressTimer());
    if (!timer) return nullptr;
    timer->setAnchorPoint(Vec2(0.5f, 0.5f));
    timer->setSprite(sprite);
    return timer;
}

ProgressTimer::~ProgressTimer()
{
    if (m_sprite) m_sprite->release();
}

void ProgressTimer::setSprite(Sprite* sprite)
{
    if (!sprite) return;
    assignRetained(m_sprite, sprite);
    // Runs even when the sprite is the one already held, so setting it again picks up a changed
    // size.
    setContentSize(sprite->getContentSize());
}

void ProgressTimer::setPercentage(float percentage) { m_percentage = std::clamp(percentage, 0.0f, 100.0f); }

void ProgressTimer::setMidpoint(const Vec2& midpoint)
{
    m_midpoint = Vec2(clampUnit(midpoint.x), clampUnit(midpoint.y));
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) { m_barChangeRate = Vec2(clampUnit(rate.x), clampUnit(rate.y)); }

Rect ProgressTimer::shownFraction() const
{
    const float shown = m_percentage / 100;
    // On an axis the bar does not grow along, the whole extent shows.
    const float extentX = (1 - m_barChangeRate.x) + m_barChangeRate.x * shown;
    const float extentY = (1 - m_barChangeRate.y) + m_barChangeRate.y * shown;
    // The midpoint divides the hidden part. At 25 percent with rate (1, 0), extentX is 0.25:
    // midpoint x 0 gives left 0, and 0.5 gives 0.375, showing 0.375 to 0.625.
    const float left = m_midpoint.x * (1 - extentX);
    const float bottom = m_midpoint.y * (1 - extentY);
    return Rect(left, bottom, extentX, extentY);
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    if (!m_sprite || !m_sprite->getDisplayFrame()) return;
    const SpriteFrame& frame = *m_sprite->getDisplayFrame();
    const Size whole = getContentSize();
    const Size trimmed = frame.trimmedSize();
    const Rect shown = shownFraction();

    // Where the frame's pixels lie in the timer, and the part of them the bar shows.
    const float trimLeft = (whole.width - trimmed.width) / 2 + frame.offset().x;
    const float trimBottom = (whole.height - trimmed.height) / 2 + frame.offset().y;
    // For a picture 100 wide with 80 stored and offset 5, the pixels span 15 to 95; half a bar
    // filled from the left leaves 15 to 50.
    const float left = std::max(shown.getMinX() * whole.width, trimLeft);
    const float right = std::min(shown.getMaxX() * whole.width, trimLeft + trimmed.width);
    const float bottom = std::max(shown.getMinY() * whole.height, trimBottom);
    const float top = std::min(shown.getMaxY() * whole.height, trimBottom + trimmed.height);
    if (right <= left || top <= bottom) return;

    // The part is measured down from the top of the stored pixels, while the node's y runs up.
    const Rect partOfFrame(left - trimLeft, trimBottom + trimmed.height - top, right - left, top - bottom);
    TexturedQuad quad;
    quad.texture = frame.texture();
    quad.sourceRect = framePartInSheet(frame, partOfFrame);
    quad.sourceRotated = frame.isRotated();
    quad.size = Size(right - left, top - bottom);
    quad.tint = getDisplayedColor();
    quad.opacity = getDisplayedOpacity();
    quad.transform = AffineTransform::translation(left, bottom).concat(nodeToWorld);
    renderer.drawQuad(quad);
}

ProgressTo* ProgressTo::create(float duration, float percentage)
{
    auto* action = new ProgressTo(duration, percentage);
    action->autorelease();
    return action;
}

void ProgressTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Read at the start, not in create(), so the run begins from the percentage the timer has by
    // then.
    if (auto* timer = dynamic_cast<ProgressTimer*>(target)) m_from = timer->getPercentage();
}

void ProgressTo::update(double progress)
{
    if (auto* timer = dynamic_cast<ProgressTimer*>(m_target))
        timer->setPercentage(static_cast<float>(m_from + (m_to - m_from) * progress));
}

ProgressFromTo* ProgressFromTo::create(float duration, float from, float to)
{
    auto* action = new ProgressFromTo(duration, from, to);
    action->autorelease();
    return action;
}

void ProgressFromTo::startWithTarget(Node* target)
{
    ProgressTo::startWithTarget(target);
    // The base call has just put the timer's current percentage in m_from, so this must follow it.
    // m_start keeps the value for reverse().
    m_from = m_start;
}

FiniteTimeAction* ProgressFromTo::reverse() const { return create(getDuration(), m_to, m_start); }

}  // namespace engine
