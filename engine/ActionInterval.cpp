/*
 * Actions that move a node's property from a start to an end value as progress runs to 1.
 * startWithTarget() reads the start value from the node at that moment, not at creation, so an
 * action placed later in a sequence continues from where the earlier parts left the node. update()
 * then writes an absolute value computed from the stored ends, so rounding errors do not add up
 * from frame to frame. Because the start is kept in the action, one object can serve only one
 * running node at a time.
 */
#include "engine/ActionInterval.h"

#include "engine/Node.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Exactly `to` at the end, whatever rounding the way there had. Eases may take the progress
// below 0 or past 1 on the way (overshoot), so only the end itself is special.
float interpolate(float from, float to, double progress)
{
    if (progress == 1.0) return to;
    // Worked out in double and narrowed once at the end. From 0 to 10, a progress of 1.1 gives 11:
    // overshoot is kept.
    return static_cast<float>(from + (static_cast<double>(to) - from) * progress);
}

Vec2 interpolate(const Vec2& from, const Vec2& to, double progress)
{
    return {interpolate(from.x, to.x, progress), interpolate(from.y, to.y, progress)};
}

std::uint8_t interpolate(std::uint8_t from, std::uint8_t to, double progress)
{
    if (progress == 1.0) return to;
    const long value = std::lround(from + (static_cast<double>(to) - from) * progress);
    // Overshoot can leave the byte range: 200 to 250 at progress 1.2 gives 260, which would wrap
    // to 4 without the clamp.
    return static_cast<std::uint8_t>(std::clamp(value, 0L, 255L));
}

}  // namespace

// --- moves ---

MoveBy* MoveBy::create(float duration, const Vec2& delta) { return autoreleased(new MoveBy(duration, delta)); }

void MoveBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
    // Needs m_start, so the position must be read first; update() uses both.
    m_end = destination(m_start);
}

// Sets the position outright, so two moves running on one node do not add up: the later write
// wins.
void MoveBy::update(double progress)
{
    if (m_target) m_target->setPosition(interpolate(m_start, m_end, progress));
}

FiniteTimeAction* MoveBy::reverse() const { return MoveBy::create(getDuration(), -m_delta); }

MoveTo* MoveTo::create(float duration, const Vec2& position) { return autoreleased(new MoveTo(duration, position)); }

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, unsigned jumps)
{
    return autoreleased(new JumpBy(duration, delta, height, jumps));
}

void JumpBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
    m_end = destination(m_start);
}

void JumpBy::update(double progress)
{
    if (!m_target) return;
    if (progress == 1.0) {
        m_target->setPosition(m_end);
        return;
    }
    // hop is the position inside the current jump, and 4 * hop * (1 - hop) is a parabola that is 0
    // at both ends and 1 in the middle. With 2 jumps, progress 0.25 gives hop 0.5 and the full
    // height, while 0.5 gives hop 0 and touches down. With 0 jumps the path is a straight line.
    // Below 0, as under a back ease, hop is negative and so is the lift.
    const double hop = std::fmod(progress * m_jumps, 1.0);
    const float lift = static_cast<float>(m_height * 4 * hop * (1 - hop));
    m_target->setPosition(interpolate(m_start, m_end, progress) + Vec2(0, lift));
}

FiniteTimeAction* JumpBy::reverse() const { return JumpBy::create(getDuration(), -m_delta, m_height, m_jumps); }

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, unsigned jumps)
{
    return autoreleased(new JumpTo(duration, position, height, jumps));
}

// --- scale ---

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY)
{
    return autoreleased(new ScaleTo(duration, scaleX, scaleY));
}

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
    // The end scales are fixed here from the scale found at the start, separately for the two
    // axes.
    m_endX = endScale(m_startX, m_x);
    m_endY = endScale(m_startY, m_y);
}

void ScaleTo::update(double progress)
{
    if (m_target) m_target->setScale(interpolate(m_startX, m_endX, progress), interpolate(m_startY, m_endY, progress));
}

ScaleBy* ScaleBy::create(float duration, float factor) { return create(duration, factor, factor); }

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY)
{
    return autoreleased(new ScaleBy(duration, factorX, factorY));
}

FiniteTimeAction* ScaleBy::reverse() const
{
    // A factor of 0 cannot be undone.
    if (m_x == 0 || m_y == 0) return nullptr;
    // The reciprocal cancels the factor: 2 reverses to 0.5.
    return ScaleBy::create(getDuration(), 1 / m_x, 1 / m_y);
}

// --- rotation ---

RotateBy* RotateBy::create(float duration, float degrees) { return autoreleased(new RotateBy(duration, degrees)); }

void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
    // The angle is not reduced to one turn, so 720 degrees spins the node twice.
    m_end = m_start + m_degrees;
}

void RotateBy::update(double progress)
{
    if (m_target) m_target->setRotation(interpolate(m_start, m_end, progress));
}

FiniteTimeAction* RotateBy::reverse() const { return RotateBy::create(getDuration(), -m_degrees); }

RotateTo* RotateTo::create(float duration, float degrees) { return autoreleased(new RotateTo(duration, degrees)); }

void RotateTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
    // Picks the shorter way round. fmod leaves a difference strictly between -360 and 360, and the
    // two corrections bring it into -180..180. From 350 to 10 the difference is -340, which
    // becomes +20. A difference of exactly 180 either way is kept as it is.
    double turn = std::fmod(static_cast<double>(m_degrees) - m_start, 360.0);
    if (turn > 180) turn -= 360;
    if (turn < -180) turn += 360;
    m_turn = static_cast<float>(turn);
}

void RotateTo::update(double progress)
{
    if (!m_target) return;
    // The way there may run past a full circle, from 350 up to 370 in the example above; the last
    // update stores the requested 10, the same direction, so the node's angle does not grow over
    // repeated turns.
    m_target->setRotation(progress == 1.0 ? m_degrees : interpolate(m_start, m_start + m_turn, progress));
}

// --- opacity and colour ---

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) { return autoreleased(new FadeTo(duration, opacity)); }

std::uint8_t FadeTo::startOpacity() const { return m_target->getOpacity(); }

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // startOpacity() reads m_target, so the base class must have been started first.
    m_start = startOpacity();
}

void FadeTo::update(double progress)
{
    if (m_target) m_target->setOpacity(interpolate(m_start, m_opacity, progress));
}

FadeIn* FadeIn::create(float duration) { return autoreleased(new FadeIn(duration)); }
FiniteTimeAction* FadeIn::reverse() const { return FadeOut::create(getDuration()); }
FadeOut* FadeOut::create(float duration) { return autoreleased(new FadeOut(duration)); }
FiniteTimeAction* FadeOut::reverse() const { return FadeIn::create(getDuration()); }

TintTo* TintTo::create(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return autoreleased(new TintTo(duration, Color3B(red, green, blue)));
}

void TintTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target->getColor();
}

void TintTo::update(double progress)
{
    if (!m_target) return;
    // The channels are rounded and clamped one by one, so overshoot in one leaves the others
    // unaffected.
    m_target->setColor(Color3B(interpolate(m_start.r, m_color.r, progress), interpolate(m_start.g, m_color.g, progress),
                               interpolate(m_start.b, m_color.b, progress)));
}

DelayTime* DelayTime::create(float duration) { return autoreleased(new DelayTime(duration)); }
// Waiting is the same in both directions; having a reverse keeps a sequence with pauses in it
// reversible.
FiniteTimeAction* DelayTime::reverse() const { return DelayTime::create(getDuration()); }

}  // namespace engine
