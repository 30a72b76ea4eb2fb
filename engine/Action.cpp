/*
 * Keeps the target binding and the clock of an action: step() adds up time and hands update() a
 * progress, which subclasses turn into changes on the target.
 */
#include "engine/Action.h"

#include "engine/Scheduler.h"

#include <algorithm>

namespace engine {

void Action::startWithTarget(Node* target)
{
    m_target = target;
    m_originalTarget = target;
}

void Action::stop() { m_target = nullptr; }

void Action::update(double) {}

FiniteTimeAction::FiniteTimeAction(float duration) : m_duration(std::max(0.0f, duration)) {}

ActionInterval::ActionInterval(float duration) : FiniteTimeAction(duration) {}

void ActionInterval::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    m_elapsed = 0;
}

// The tolerance absorbs rounding in the summed deltas. A zero duration is done at once, so
// progress() returns before dividing by it.
bool ActionInterval::isDone() const { return m_elapsed + Scheduler::kTimeTolerance >= getDuration(); }

double ActionInterval::progress() const
{
    if (isDone()) return 1.0;
    return std::clamp(m_elapsed / getDuration(), 0.0, 1.0);
}

void ActionInterval::step(float delta)
{
    m_elapsed += delta;
    update(progress());
}

ActionInstant::ActionInstant() : FiniteTimeAction(0) {}

void ActionInstant::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    m_done = false;
}

void ActionInstant::step(float)
{
    if (m_done) return;
    // Set before update(), so a step() made from within it cannot run the action twice.
    m_done = true;
    update(1.0);
}

}  // namespace engine
