#pragma once
// A list of small errands a player runs one after the other: wait until the screen shows
// something, then touch it. Each errand is asked once per frame while the hands are idle and
// answers whether it is done, still waiting, or has found something wrong; one that waits
// longer than its patience fails with what it waited for.

#include <deque>
#include <functional>
#include <string>

namespace autoplay {

struct ErrandStep {
    enum class State { Waiting, Done, Failed } state = State::Waiting;
    std::string why;  // for a failure

    static ErrandStep waiting() { return {State::Waiting, {}}; }
    static ErrandStep done() { return {State::Done, {}}; }
    static ErrandStep failed(std::string why) { return {State::Failed, std::move(why)}; }
};

class Errands {
public:
    using Errand = std::function<ErrandStep()>;

    // `what` names it in a failure ("the lobby after quick start").
    void add(std::string what, double patienceSeconds, Errand errand);
    // Puts errands before the ones waiting (a screen that pops up in between).
    void addFirst(std::string what, double patienceSeconds, Errand errand);
    void clear() { m_list.clear(); }

    bool empty() const { return m_list.empty(); }
    const std::string& current() const;
    // Runs the current errand at `now` (real seconds); false once one has failed.
    bool run(double now);
    const std::string& failure() const { return m_failure; }

private:
    struct Entry {
        std::string what;
        double patience;
        Errand errand;
        unsigned id = 0;
        double startedAt = -1;
    };
    std::deque<Entry> m_list;
    unsigned m_nextId = 1;
    std::string m_failure;
};

}  // namespace autoplay
