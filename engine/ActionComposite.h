#pragma once
// Actions made of actions: one after another, all at once, a number of times, for ever.
//
// Time is handed on exactly: when a part ends inside a frame, the rest of that frame's time
// goes to the next part, so a call back placed after parts lasting 0.6 s in all fires on the
// frame where 0.6 s is reached, and a repeat runs its action exactly the number of times asked.

#include "engine/Action.h"

#include <initializer_list>
#include <vector>

namespace engine {

class Sequence : public ActionInterval {
public:
    // Null parts are skipped; with no parts at all the result is null.
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... Actions>
    static Sequence* create(FiniteTimeAction* first, Actions*... rest)
    {
        return create({first, static_cast<FiniteTimeAction*>(rest)...});
    }

    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(double progress) override;
    // The reversed parts in reverse order; null when a part cannot be reversed.
    FiniteTimeAction* reverse() const override;

protected:
    Sequence(std::vector<FiniteTimeAction*> actions, float duration);

private:
    std::vector<FiniteTimeAction*> m_actions;
    std::vector<double> m_starts;
    std::size_t m_current = 0;
    bool m_currentStarted = false;
};

// Runs its parts side by side; it lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... Actions>
    static Spawn* create(FiniteTimeAction* first, Actions*... rest)
    {
        return create({first, static_cast<FiniteTimeAction*>(rest)...});
    }

    ~Spawn() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(double progress) override;
    FiniteTimeAction* reverse() const override;

protected:
    Spawn(std::vector<FiniteTimeAction*> actions, float duration);

private:
    std::vector<FiniteTimeAction*> m_actions;
    std::vector<bool> m_finished;
};

class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);

    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(double progress) override;
    FiniteTimeAction* reverse() const override;
    unsigned getTimesDone() const { return m_done; }

protected:
    Repeat(FiniteTimeAction* action, unsigned times);

private:
    FiniteTimeAction* m_action;
    unsigned m_times;
    unsigned m_done = 0;
    bool m_innerRunning = false;
};

class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);

    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    void step(float delta) override;
    FiniteTimeAction* getInnerAction() const { return m_action; }

protected:
    explicit RepeatForever(FiniteTimeAction* action);

private:
    FiniteTimeAction* m_action;
    double m_elapsed = 0;
};

}  // namespace engine
