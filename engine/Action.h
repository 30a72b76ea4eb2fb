#pragma once
// The base of everything a node can run: an action changes its target over time on the
// director's clock and is stepped by the action manager once per frame.
//
// Time-based actions see their progress as 0..1 and always get exactly 1 on the frame their
// duration is reached, so the last step sets exactly the end value; composites (sequence,
// repeat, spawn) hand each part the time that is left over from the one before.

#include "engine/Ref.h"

namespace engine {

class Node;

// The create() factories hand out autoreleased objects; this is their last line.
template <class T>
T* autoreleased(T* object)
{
    object->autorelease();
    return object;
}

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // Binds the action to `target` and (re)starts it from the beginning.
    virtual void startWithTarget(Node* target);
    // Called once when the action ends or is removed; the target is forgotten.
    virtual void stop();
    virtual bool isDone() const = 0;
    // Advances the action by `delta` seconds.
    virtual void step(float delta) = 0;
    // Applies the state at `progress` (0 = start, 1 = end).
    virtual void update(double progress);

    Node* getTarget() const { return m_target; }
    // The node the action was started on; composites start their parts on the same one.
    Node* getOriginalTarget() const { return m_originalTarget; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    Node* m_target = nullptr;
    Node* m_originalTarget = nullptr;

private:
    friend class ActionManager;
    int m_tag = kInvalidTag;
    // The action manager's pass in which the action was added; it is not stepped in that
    // pass, so an action started by a callback does not receive time from before it existed.
    unsigned long m_addedInPass = 0;
};

// An action of known length.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return m_duration; }
    // The action that undoes this one, autoreleased; null for actions that cannot be reversed.
    virtual FiniteTimeAction* reverse() const { return nullptr; }

protected:
    explicit FiniteTimeAction(float duration);

private:
    float m_duration;
};

// An action that takes time; subclasses implement update(progress).
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float delta) override;

    double getElapsed() const { return m_elapsed; }
    // The progress of the elapsed time, exactly 1 once the duration is reached.
    double progress() const;

protected:
    explicit ActionInterval(float duration);

private:
    double m_elapsed = 0;
};

// An action that happens at once, on the first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return m_done; }
    void step(float delta) override;

protected:
    ActionInstant();

private:
    bool m_done = false;
};

}  // namespace engine
