/*
 * Combines actions into one: in order, side by side, a fixed number of times or without end. A
 * composite drives its parts through startWithTarget(), update() and stop(), not step(), so each
 * part's share of the time is worked out here. A part's callback may stop the composite, which
 * clears m_target; the loops therefore test it after every update that ends a part. Parts are
 * retained on creation and released in the destructors.
 */
#include "engine/ActionComposite.h"

#include "engine/Scheduler.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr double kTolerance = Scheduler::kTimeTolerance;

// Null entries are dropped. An action listed twice is retained twice, which releaseParts() matches
// with two releases.
std::vector<FiniteTimeAction*> retainedParts(const std::vector<FiniteTimeAction*>& actions)
{
    std::vector<FiniteTimeAction*> parts;
    for (FiniteTimeAction* action : actions) {
        if (!action) continue;
        action->retain();
        parts.push_back(action);
    }
    return parts;
}

void releaseParts(const std::vector<FiniteTimeAction*>& parts)
{
    for (FiniteTimeAction* part : parts) part->release();
}

// The time within a composite that `progress` stands for; exactly its duration at the end.
double timeAt(double progress, double duration) { return progress >= 1.0 ? duration : progress * duration; }

double partProgress(double time, double start, double length)
{
    if (length <= 0) return 1.0;
    // A part can be entered up to kTolerance before its start, when the one before ended early;
    // the clamp makes that 0 instead of a negative progress.
    return std::clamp((time - start) / length, 0.0, 1.0);
}

// Reverses every part; null when one of them cannot be reversed.
bool reversedParts(const std::vector<FiniteTimeAction*>& parts, std::vector<FiniteTimeAction*>& reversed)
{
    for (FiniteTimeAction* part : parts) {
        FiniteTimeAction* back = part->reverse();
        // The reversals collected so far are autoreleased and need no release here; callers drop
        // the partly filled list.
        if (!back) return false;
        reversed.push_back(back);
    }
    return true;
}

}  // namespace

// --- Sequence ---

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions)
{
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions)
{
    std::vector<FiniteTimeAction*> parts = retainedParts(actions);
    if (parts.empty()) return nullptr;
    double total = 0;
    for (FiniteTimeAction* part : parts) total += part->getDuration();
    return autoreleased(new Sequence(std::move(parts), static_cast<float>(total)));
}

Sequence::Sequence(std::vector<FiniteTimeAction*> actions, float duration)
    : ActionInterval(duration), m_actions(std::move(actions))
{
    double start = 0;
    for (FiniteTimeAction* part : m_actions) {
        m_starts.push_back(start);
        start += part->getDuration();
    }
}

Sequence::~Sequence() { releaseParts(m_actions); }

void Sequence::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Parts are started in update() when their turn comes, so each finds the target as the parts
    // before left it.
    m_current = 0;
    m_currentStarted = false;
}

void Sequence::stop()
{
    // Earlier parts were stopped as they ended and later ones never started, so only the current
    // one is left to stop.
    if (m_currentStarted && m_current < m_actions.size()) m_actions[m_current]->stop();
    m_currentStarted = false;
    ActionInterval::stop();
}

// Runs as many parts as the time covers. Parts of 0.5, 0 and 1 s start at 0, 0.5 and 0.5: an
// update at 0.7 s ends the first, runs the second and starts the third at progress 0.2.
void Sequence::update(double progress)
{
    const double time = timeAt(progress, getDuration());
    while (m_target && m_current < m_actions.size()) {
        FiniteTimeAction* part = m_actions[m_current];
        const double start = m_starts[m_current];
        const double length = part->getDuration();
        if (!m_currentStarted) {
            part->startWithTarget(m_target);
            m_currentStarted = true;
        }
        // At progress 1 the remaining parts all end, whatever their computed end: the total was
        // rounded to float and can fall just short of the sum.
        if (progress < 1.0 && time + kTolerance < start + length) {
            part->update(partProgress(time, start, length));
            return;
        }
        part->update(1.0);
        // A call back may have stopped this very sequence.
        if (!m_target) return;
        part->stop();
        m_currentStarted = false;
        ++m_current;
    }
}

FiniteTimeAction* Sequence::reverse() const
{
    std::vector<FiniteTimeAction*> reversed;
    // Undoing goes last part first: A, B becomes reversed B, reversed A.
    std::vector<FiniteTimeAction*> backwards(m_actions.rbegin(), m_actions.rend());
    if (!reversedParts(backwards, reversed)) return nullptr;
    return create(reversed);
}

// --- Spawn ---

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions)
{
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions)
{
    std::vector<FiniteTimeAction*> parts = retainedParts(actions);
    if (parts.empty()) return nullptr;
    float longest = 0;
    for (FiniteTimeAction* part : parts) longest = std::max(longest, part->getDuration());
    return autoreleased(new Spawn(std::move(parts), longest));
}

Spawn::Spawn(std::vector<FiniteTimeAction*> actions, float duration)
    : ActionInterval(duration), m_actions(std::move(actions)), m_finished(m_actions.size(), false)
{
}

Spawn::~Spawn() { releaseParts(m_actions); }

void Spawn::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    std::fill(m_finished.begin(), m_finished.end(), false);
    for (FiniteTimeAction* part : m_actions) part->startWithTarget(target);
}

void Spawn::stop()
{
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        if (!m_finished[i]) m_actions[i]->stop();
        // Marking the part as finished keeps a second stop() from reaching it again.
        m_finished[i] = true;
    }
    ActionInterval::stop();
}

void Spawn::update(double progress)
{
    const double time = timeAt(progress, getDuration());
    for (std::size_t i = 0; i < m_actions.size() && m_target; ++i) {
        if (m_finished[i]) continue;
        FiniteTimeAction* part = m_actions[i];
        const double length = part->getDuration();
        // Shorter parts end early: with 0.5 and 2 s, at 1 s the first is finished and the second
        // gets 0.5.
        if (progress < 1.0 && time + kTolerance < length) {
            part->update(partProgress(time, 0, length));
            continue;
        }
        part->update(1.0);
        if (!m_target) return;
        part->stop();
        m_finished[i] = true;
    }
}

FiniteTimeAction* Spawn::reverse() const
{
    std::vector<FiniteTimeAction*> reversed;
    if (!reversedParts(m_actions, reversed)) return nullptr;
    return create(reversed);
}

// --- Repeat ---

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times)
{
    if (!action) return nullptr;
    return autoreleased(new Repeat(action, times));
}

// The initializer reads the action's duration, so it must not be null; create() sees to that. With
// times 0, update() never runs the action.
Repeat::Repeat(FiniteTimeAction* action, unsigned times)
    : ActionInterval(static_cast<float>(static_cast<double>(action->getDuration()) * times)),
      m_action(action),
      m_times(times)
{
    m_action->retain();
}

Repeat::~Repeat() { m_action->release(); }

void Repeat::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_done = 0;
    m_innerRunning = false;
}

void Repeat::stop()
{
    if (m_innerRunning) m_action->stop();
    m_innerRunning = false;
    ActionInterval::stop();
}

// Each round starts the same action afresh. With a length of 0.5 s and 3 times, 1.2 s means two
// rounds ended and the third at (1.2 - 1.0) / 0.5 = 0.4. An action of no length runs all its
// rounds in one update.
void Repeat::update(double progress)
{
    const double length = m_action->getDuration();
    const double time = timeAt(progress, getDuration());
    while (m_target && m_done < m_times) {
        if (!m_innerRunning) {
            m_action->startWithTarget(m_target);
            m_innerRunning = true;
        }
        const double start = m_done * length;
        if (progress < 1.0 && time + kTolerance < start + length) {
            m_action->update(partProgress(time, start, length));
            return;
        }
        m_action->update(1.0);
        if (!m_target) return;
        m_action->stop();
        m_innerRunning = false;
        ++m_done;
    }
}

FiniteTimeAction* Repeat::reverse() const
{
    FiniteTimeAction* back = m_action->reverse();
    return back ? create(back, m_times) : nullptr;
}

// --- RepeatForever ---

RepeatForever* RepeatForever::create(FiniteTimeAction* action)
{
    if (!action) return nullptr;
    return autoreleased(new RepeatForever(action));
}

RepeatForever::RepeatForever(FiniteTimeAction* action) : m_action(action) { m_action->retain(); }

RepeatForever::~RepeatForever() { m_action->release(); }

void RepeatForever::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    m_elapsed = 0;
    m_action->startWithTarget(target);
}

void RepeatForever::stop()
{
    m_action->stop();
    Action::stop();
}

// With a length of 0.5 s, 0.4 s elapsed and a delta of 0.3, one round ends, the action restarts,
// and the 0.2 s left gives progress 0.4.
void RepeatForever::step(float delta)
{
    if (!m_target) return;
    m_elapsed += delta;
    const double length = m_action->getDuration();
    // An action of no length runs once a frame; anything longer once per length of time.
    for (unsigned runs = 0; m_target && m_elapsed + kTolerance >= length; ++runs) {
        if (runs == Scheduler::kMaxRunsPerFrame) {
            // After a very long frame the whole rounds still due are dropped, not run; the
            // remainder keeps the place within the round.
            m_elapsed = std::fmod(m_elapsed, length);
            break;
        }
        m_action->update(1.0);
        if (!m_target) return;
        m_action->stop();
        m_action->startWithTarget(m_target);
        // Returning here keeps a length of zero from looping on and from reaching the division
        // below.
        if (length <= kTolerance) {
            m_elapsed = 0;
            return;
        }
        m_elapsed -= length;
    }
    // A round ended within the tolerance can leave m_elapsed slightly below zero.
    if (m_target) m_action->update(std::max(0.0, m_elapsed) / length);
}

}  // namespace engine
