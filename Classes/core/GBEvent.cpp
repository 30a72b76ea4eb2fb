/*
 * Keeps one list of registrations per event and calls them synchronously, in order of
 * registration. Registering appends, unregistering removes one equal entry, and a fire works from
 * a copy of the list.
 */
#include "core/GBEvent.h"

#include <algorithm>

namespace {
constexpr std::size_t kInitialListCapacity = 4;
}

void GBEvent::add(GBEVENT_ID id, const EventInfo& info)
{
    auto found = m_events.find(id);
    if (found == m_events.end()) {
        found = m_events.emplace(id, std::vector<EventInfo>()).first;
        found->second.reserve(kInitialListCapacity);
    }
    // Duplicates are kept: a handler registered twice runs twice per fire and needs two removals.
    found->second.push_back(info);
}

void GBEvent::remove(GBEVENT_ID id, const EventInfo& info)
{
    auto found = m_events.find(id);
    if (found == m_events.end()) return;
    std::vector<EventInfo>& list = found->second;
    auto entry = std::find(list.begin(), list.end(), info);
    if (entry == list.end()) return;
    list.erase(entry);
    // An emptied list leaves the map, so a fire must not use its iterator once handlers have
    // started running.
    if (list.empty()) m_events.erase(found);
}

void GBEvent::fire(GBEVENT_ID id, const GBEventArg& arg)
{
    auto found = m_events.find(id);
    if (found == m_events.end()) return;
    // The copy holds bare pointers, so a subscriber unregistered by an earlier handler is still
    // called and must stay alive until the fire ends.
    const std::vector<EventInfo> snapshot = found->second;
    for (const EventInfo& info : snapshot) {
        if (info.argHandler) (info.subscriber->*info.argHandler)(arg);
    }
}

void GBEvent::fire(GBEVENT_ID id)
{
    auto found = m_events.find(id);
    if (found == m_events.end()) return;
    const std::vector<EventInfo> snapshot = found->second;
    for (const EventInfo& info : snapshot) {
        // Only handlers without an argument run here; those registered with one are skipped, and
        // the other overload does the reverse.
        if (info.plainHandler) (info.subscriber->*info.plainHandler)();
    }
}

std::size_t GBEvent::subscriberCount(GBEVENT_ID id) const
{
    auto found = m_events.find(id);
    return found == m_events.end() ? 0 : found->second.size();
}
