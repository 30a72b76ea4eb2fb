#pragma once
// Eases: an action run on a bent clock. The wrapped action sees progress ease(p) for the
// ease's own progress p; every ease starts at 0 and ends at exactly 1, and some overshoot on
// the way (back, elastic).

#include "engine/Action.h"

namespace engine {

class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(double progress) override;
    ActionInterval* getInnerAction() const { return m_inner; }

    // The bent progress for `progress` in 0..1.
    virtual double ease(double progress) const = 0;
    // The reverse of the wrapped action, or null when it has none.
    ActionInterval* reversedInner() const;

protected:
    explicit ActionEase(ActionInterval* inner);

private:
    ActionInterval* m_inner;
};

// Polynomial: starts slowly (progress^rate).
class EaseIn : public ActionEase {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    double ease(double progress) const override;
    FiniteTimeAction* reverse() const override;

private:
    EaseIn(ActionInterval* action, float rate) : ActionEase(action), m_rate(rate) {}
    float m_rate;
};

// Polynomial: ends slowly.
class EaseOut : public ActionEase {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    double ease(double progress) const override;
    FiniteTimeAction* reverse() const override;

private:
    EaseOut(ActionInterval* action, float rate) : ActionEase(action), m_rate(rate) {}
    float m_rate;
};

class EaseInOut : public ActionEase {
public:
    static EaseInOut* create(ActionInterval* action, float rate);
    double ease(double progress) const override;
    FiniteTimeAction* reverse() const override;

private:
    EaseInOut(ActionInterval* action, float rate) : ActionEase(action), m_rate(rate) {}
    float m_rate;
};

// Pulls back below 0 before going forward.
class EaseBackIn : public ActionEase {
public:
    static EaseBackIn* create(ActionInterval* action);
    double ease(double progress) const override;
    FiniteTimeAction* reverse() const override;

private:
    using ActionEase::ActionEase;
};

// Overshoots past 1 and settles back: the popups' opening.
class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* action);
    double ease(double progress) const override;
    FiniteTimeAction* reverse() const override;

private:
    using ActionEase::ActionEase;
};

class EaseBackInOut : public ActionEase {
public:
    static EaseBackInOut* create(ActionInterval* action);
    double ease(double progress) const override;
    FiniteTimeAction* reverse() const override;

private:
    using ActionEase::ActionEase;
};

class EaseSineIn : public ActionEase {
public:
    static EaseSineIn* create(ActionInterval* action);
    double ease(double progress) const override;
    FiniteTimeAction* reverse() const override;

private:
    using ActionEase::ActionEase;
};

class EaseSineOut : public ActionEase {
public:
    static EaseSineOut* create(ActionInterval* action);
    double ease(double progress) const override;
    FiniteTimeAction* reverse() const override;

private:
    using ActionEase::ActionEase;
};

class EaseSineInOut : public ActionEase {
public:
    static EaseSineInOut* create(ActionInterval* action);
    double ease(double progress) const override;
    FiniteTimeAction* reverse() const override;

private:
    using ActionEase::ActionEase;
};

class EaseExponentialIn : public ActionEase {
public:
    static EaseExponentialIn* create(ActionInterval* action);
    double ease(double progress) const override;
    FiniteTimeAction* reverse() const override;

private:
    using ActionEase::ActionEase;
};

class EaseExponentialOut : public ActionEase {
public:
    static EaseExponentialOut* create(ActionInterval* action);
    double ease(double progress) const override;
    FiniteTimeAction* reverse() const override;

private:
    using ActionEase::ActionEase;
};

// Springs past the end and oscillates into place; `period` is the oscillation's length as a
// fraction of the duration.
class EaseElasticOut : public ActionEase {
public:
    static EaseElasticOut* create(ActionInterval* action, float period = 0.3f);
    double ease(double progress) const override;

private:
    EaseElasticOut(ActionInterval* action, float period) : ActionEase(action), m_period(period) {}
    float m_period;
};

// Hits the end and bounces, each bounce smaller.
class EaseBounceOut : public ActionEase {
public:
    static EaseBounceOut* create(ActionInterval* action);
    double ease(double progress) const override;

private:
    using ActionEase::ActionEase;
};

}  // namespace engine
