/*
 * Works through a queue from the front, one step per call of run. An errand keeps its place while
 * it waits and leaves when done.
 */
#include "host/autoplay/Errand.h"

#include <cstdio>

namespace autoplay {

void Errands::add(std::string what, double patienceSeconds, Errand errand)
{
    m_list.push_back(Entry{std::move(what), patienceSeconds, std::move(errand), m_nextId++});
}

void Errands::addFirst(std::string what, double patienceSeconds, Errand errand)
{
    m_list.push_front(Entry{std::move(what), patienceSeconds, std::move(errand), m_nextId++});
}

const std::string& Errands::current() const
{
    static const std::string none = "nothing";
    return m_list.empty() ? none : m_list.front().what;
}

bool Errands::run(double now)
{
    // A failure is final: clear() empties the list but leaves m_failure set.
    if (!m_failure.empty()) return false;
    if (m_list.empty()) return true;
    // Copied out: the errand may add errands of its own in front of itself.
    Entry& front = m_list.front();
    // The clock starts at the first run and goes on while other errands are put in front: started
    // at 5 and resumed at 20, it has waited 15.
    if (front.startedAt < 0) front.startedAt = now;
    const std::string what = front.what;
    const unsigned id = front.id;
    const double waited = now - front.startedAt;
    const double patience = front.patience;
    // Each call runs a fresh copy, so state a mutable lambda holds by value is lost between calls.
    const Errand errand = front.errand;
    const ErrandStep step = errand();
    switch (step.state) {
        case ErrandStep::State::Done:
            // Found by id, as the errand may no longer be at the front.
            for (auto it = m_list.begin(); it != m_list.end(); ++it)
                if (it->id == id) {
                    m_list.erase(it);
                    break;
                }
            return true;
        case ErrandStep::State::Failed: m_failure = what + ": " + step.why; return false;
        case ErrandStep::State::Waiting:
            if (waited <= patience) return true;
            char line[64];
            std::snprintf(line, sizeof line, "still not there after %.0f s", waited);
            m_failure = what + ": " + line;
            return false;
    }
    return true;
}

}  // namespace autoplay
