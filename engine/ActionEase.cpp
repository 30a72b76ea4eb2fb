/*
 * Bends the progress of a wrapped interval action: update() takes the plain progress, sends it
 * through the subclass's ease() and passes the result to the inner action's update(). The inner
 * action is started and stopped together with the ease and is driven only by that progress. The
 * create() functions return null for a null action, so a missing reverse simply travels on as
 * null.
 */
#include "engine/ActionEase.h"

#include "engine/EngineTypes.h"

#include <cmath>

namespace engine {

namespace {

// Shared by the three back curves. At 0 they would be plain cubics; a larger value swings farther
// outside 0..1.
constexpr double kBackOvershoot = 1.70158;

// Ease need not be the class being reversed: a slow start played backwards is a slow end, so the
// back, sine and exponential In curves name their Out partner, which equals 1 - ease(1 - p).
template <class Ease, class... Args>
Ease* reversedEase(const ActionEase& ease, Args... args)
{
    ActionInterval* inner = ease.reversedInner();
    return inner ? Ease::create(inner, args...) : nullptr;
}

}  // namespace

// The initializer reads the duration before the body runs, so inner must not be null; the create()
// functions check that first. The reference taken here is given back in the destructor.
ActionEase::ActionEase(ActionInterval* inner) : ActionInterval(inner->getDuration()), m_inner(inner)
{
    m_inner->retain();
}

ActionEase::~ActionEase() { m_inner->release(); }

void ActionEase::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void ActionEase::stop()
{
    m_inner->stop();
    ActionInterval::stop();
}

// The ends bypass ease() because some curves miss them: EaseExponentialIn gives 2^-10, about
// 0.001, at 0. This also keeps negative values out of std::pow, which returns NaN for them when
// the exponent is fractional. If one ease wraps another, an overshoot from the outer one, say
// 1.08, is flattened to 1 here.
void ActionEase::update(double progress)
{
    if (progress >= 1.0) {
        m_inner->update(1.0);
    } else if (progress <= 0.0) {
        m_inner->update(0.0);
    } else {
        m_inner->update(ease(progress));
    }
}

// The cast yields null both when there is no reverse and when the reverse is not an interval
// action.
ActionInterval* ActionEase::reversedInner() const { return dynamic_cast<ActionInterval*>(m_inner->reverse()); }

// --- polynomial ---

EaseIn* EaseIn::create(ActionInterval* action, float rate)
{
    return action ? autoreleased(new EaseIn(action, rate)) : nullptr;
}
double EaseIn::ease(double p) const { return std::pow(p, m_rate); }
FiniteTimeAction* EaseIn::reverse() const { return reversedEase<EaseIn>(*this, 1 / m_rate); }

EaseOut* EaseOut::create(ActionInterval* action, float rate)
{
    return action ? autoreleased(new EaseOut(action, rate)) : nullptr;
}
double EaseOut::ease(double p) const { return std::pow(p, 1.0 / m_rate); }
FiniteTimeAction* EaseOut::reverse() const { return reversedEase<EaseOut>(*this, 1 / m_rate); }

EaseInOut* EaseInOut::create(ActionInterval* action, float rate)
{
    return action ? autoreleased(new EaseInOut(action, rate)) : nullptr;
}
double EaseInOut::ease(double p) const
{
    p *= 2;
    if (p < 1) return 0.5 * std::pow(p, m_rate);
    return 1.0 - 0.5 * std::pow(2 - p, m_rate);
}
FiniteTimeAction* EaseInOut::reverse() const { return reversedEase<EaseInOut>(*this, m_rate); }

// --- back ---

EaseBackIn* EaseBackIn::create(ActionInterval* action)
{
    return action ? autoreleased(new EaseBackIn(action)) : nullptr;
}
// Negative until p reaches about 0.63; p = 0.5 gives about -0.088.
double EaseBackIn::ease(double p) const { return p * p * ((kBackOvershoot + 1) * p - kBackOvershoot); }
FiniteTimeAction* EaseBackIn::reverse() const { return reversedEase<EaseBackOut>(*this); }

EaseBackOut* EaseBackOut::create(ActionInterval* action)
{
    return action ? autoreleased(new EaseBackOut(action)) : nullptr;
}
double EaseBackOut::ease(double p) const
{
    const double q = p - 1;
    return q * q * ((kBackOvershoot + 1) * q + kBackOvershoot) + 1;
}
FiniteTimeAction* EaseBackOut::reverse() const { return reversedEase<EaseBackIn>(*this); }

EaseBackInOut* EaseBackInOut::create(ActionInterval* action)
{
    return action ? autoreleased(new EaseBackInOut(action)) : nullptr;
}
double EaseBackInOut::ease(double p) const
{
    // Halving the curve below would halve its dip as well; the factor 1.525 makes up for that, so
    // the lowest point stays near -0.1 as in EaseBackIn.
    const double overshoot = kBackOvershoot * 1.525;
    p *= 2;
    if (p < 1) return 0.5 * p * p * ((overshoot + 1) * p - overshoot);
    const double q = p - 2;
    return 0.5 * (q * q * ((overshoot + 1) * q + overshoot) + 2);
}
FiniteTimeAction* EaseBackInOut::reverse() const { return reversedEase<EaseBackInOut>(*this); }

// --- sine ---

EaseSineIn* EaseSineIn::create(ActionInterval* action)
{
    return action ? autoreleased(new EaseSineIn(action)) : nullptr;
}
double EaseSineIn::ease(double p) const { return 1 - std::cos(p * kPi / 2); }
FiniteTimeAction* EaseSineIn::reverse() const { return reversedEase<EaseSineOut>(*this); }

EaseSineOut* EaseSineOut::create(ActionInterval* action)
{
    return action ? autoreleased(new EaseSineOut(action)) : nullptr;
}
double EaseSineOut::ease(double p) const { return std::sin(p * kPi / 2); }
FiniteTimeAction* EaseSineOut::reverse() const { return reversedEase<EaseSineIn>(*this); }

EaseSineInOut* EaseSineInOut::create(ActionInterval* action)
{
    return action ? autoreleased(new EaseSineInOut(action)) : nullptr;
}
double EaseSineInOut::ease(double p) const { return -0.5 * (std::cos(kPi * p) - 1); }
FiniteTimeAction* EaseSineInOut::reverse() const { return reversedEase<EaseSineInOut>(*this); }

// --- exponential ---

EaseExponentialIn* EaseExponentialIn::create(ActionInterval* action)
{
    return action ? autoreleased(new EaseExponentialIn(action)) : nullptr;
}
double EaseExponentialIn::ease(double p) const { return std::pow(2.0, 10 * (p - 1)); }
FiniteTimeAction* EaseExponentialIn::reverse() const { return reversedEase<EaseExponentialOut>(*this); }

EaseExponentialOut* EaseExponentialOut::create(ActionInterval* action)
{
    return action ? autoreleased(new EaseExponentialOut(action)) : nullptr;
}
double EaseExponentialOut::ease(double p) const { return 1 - std::pow(2.0, -10 * p); }
FiniteTimeAction* EaseExponentialOut::reverse() const { return reversedEase<EaseExponentialIn>(*this); }

// --- elastic and bounce ---

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period)
{
    if (!action) return nullptr;
    // ease() divides by the period, so 0 or less is replaced by 0.3.
    return autoreleased(new EaseElasticOut(action, period > 0 ? period : 0.3f));
}
double EaseElasticOut::ease(double p) const
{
    // A quarter period of shift makes the sine -1 at p = 0, so the curve starts at 0. With period
    // 0.3, p = 0.15 reaches the first peak, about 1.35.
    const double shift = m_period / 4.0;
    return std::pow(2.0, -10 * p) * std::sin((p - shift) * 2 * kPi / m_period) + 1;
}

EaseBounceOut* EaseBounceOut::create(ActionInterval* action)
{
    return action ? autoreleased(new EaseBounceOut(action)) : nullptr;
}
double EaseBounceOut::ease(double p) const
{
    // k is 2.75 squared, so the first arc hits 1 at p = 1 / 2.75. The later arcs are the same
    // parabola moved to dip to 0.75, 0.9375 and 0.984375, and they meet at 1: p = 0.5 lies in the
    // second and gives about 0.766.
    constexpr double k = 7.5625;
    if (p < 1 / 2.75) return k * p * p;
    if (p < 2 / 2.75) {
        p -= 1.5 / 2.75;
        return k * p * p + 0.75;
    }
    if (p < 2.5 / 2.75) {
        p -= 2.25 / 2.75;
        return k * p * p + 0.9375;
    }
    p -= 2.625 / 2.75;
    return k * p * p + 0.984375;
}

}  // namespace engine
