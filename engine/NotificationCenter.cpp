/*
 * Keeps observers in a map from name to list and calls them, in order of registration, when that
 * name is posted. Each record sits behind a shared pointer, so a post can walk a copy of the list
 * while add and remove calls edit the original; the removed flag on the shared record carries a
 * removal into that copy. A name whose last observer goes is dropped from the map.
 */
#include "engine/NotificationCenter.h"

#include "engine/Log.h"
#include "engine/MainThreadQueue.h"

#include <algorithm>

namespace engine {

NotificationCenter& NotificationCenter::instance()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(Ref* target, Callback callback, const std::string& name, Ref* object)
{
    if (!target || !callback || name.empty()) return;
    // The check looks at target and name only, so a second registration with another callback or
    // filter is dropped and the first one stays.
    if (hasObserver(target, name)) return;
    m_observers[name].push_back(std::make_shared<Observer>(Observer{target, std::move(callback), object}));
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name)
{
    auto found = m_observers.find(name);
    if (found == m_observers.end()) return;
    ObserverList& list = found->second;
    // The flag has to be set as well as the entry erased: a post in progress still holds these
    // records in its snapshot and would otherwise call them.
    for (auto& observer : list)
        if (observer->target == target) observer->removed = true;
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& o) { return o->removed; }), list.end());
    if (list.empty()) m_observers.erase(found);
}

std::size_t NotificationCenter::removeAllObservers(Ref* target)
{
    std::size_t removed = 0;
    for (auto it = m_observers.begin(); it != m_observers.end();) {
        ObserverList& list = it->second;
        for (auto& observer : list) {
            if (observer->target == target) {
                observer->removed = true;
                ++removed;
            }
        }
        list.erase(std::remove_if(list.begin(), list.end(), [](const auto& o) { return o->removed; }), list.end());
        // erase() returns the next valid iterator; advancing an erased one would be undefined.
        it = list.empty() ? m_observers.erase(it) : std::next(it);
    }
    return removed;
}

void NotificationCenter::postNotification(const std::string& name) { postNotification(name, nullptr); }

void NotificationCenter::postNotification(const std::string& name, Ref* object)
{
    if (!isMainThread()) {
        log("NotificationCenter: post of \"%s\" refused: not on the main thread", name.c_str());
        return;
    }
    auto found = m_observers.find(name);
    if (found == m_observers.end()) return;
    // A snapshot keeps the walk valid while callbacks add or remove observers.
    const ObserverList snapshot = found->second;
    for (const auto& observer : snapshot) {
        if (observer->removed) continue;
        // A null filter accepts every post; a set filter rejects a post without an object.
        if (observer->filter && observer->filter != object) continue;
        observer->callback(object);
    }
}

bool NotificationCenter::hasObserver(Ref* target, const std::string& name) const
{
    auto found = m_observers.find(name);
    if (found == m_observers.end()) return false;
    return std::any_of(found->second.begin(), found->second.end(),
                       [target](const auto& o) { return o->target == target; });
}

std::size_t NotificationCenter::observerCount(const std::string& name) const
{
    auto found = m_observers.find(name);
    return found == m_observers.end() ? 0 : found->second.size();
}

std::size_t NotificationCenter::totalObserverCount() const
{
    std::size_t total = 0;
    for (const auto& entry : m_observers) total += entry.second.size();
    return total;
}

}  // namespace engine
