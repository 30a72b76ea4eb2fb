#pragma once
// The program-wide synchronous event bus between the network layer and the entities.
//
// Main thread only, no lock. A fire walks a copy of the subscriber list, so a handler may
// register or unregister anyone (itself included) while it runs: the fire in progress still
// calls everyone that was in the copy, and later fires see the change.

#include <cstdint>
#include <map>
#include <vector>

#include "core/BaseObject.h"
#include "core/GBEventArg.h"
#include "foundation/Singleton.h"

enum GBEVENT_ID : int32_t {
    GBEVENT_SOCKET_RECV = 0,
    GBEVENT_LOGIN_MSG = 1,
    GBEVENT_ROOM_MSG = 2,
    GBEVENT_LOGIN_FINISH = 3,
    GBEVENT_GAME_START = 5,
};

class GBEvent : public ans::Singleton<GBEvent, ans::SingletonBase> {
public:
    using ArgHandler = void (BaseObject::*)(const GBEventArg&);
    using PlainHandler = void (BaseObject::*)();

    struct EventInfo {
        BaseObject* subscriber = nullptr;
        ArgHandler argHandler = nullptr;
        PlainHandler plainHandler = nullptr;

        bool operator==(const EventInfo& other) const
        {
            return subscriber == other.subscriber && argHandler == other.argHandler &&
                plainHandler == other.plainHandler;
        }
    };

    template <class Subscriber>
    void regist(GBEVENT_ID id, Subscriber* subscriber, void (Subscriber::*handler)(const GBEventArg&))
    {
        add(id, argInfo(subscriber, handler));
    }
    template <class Subscriber>
    void regist(GBEVENT_ID id, Subscriber* subscriber, void (Subscriber::*handler)())
    {
        add(id, plainInfo(subscriber, handler));
    }

    template <class Subscriber>
    void unregist(GBEVENT_ID id, Subscriber* subscriber, void (Subscriber::*handler)(const GBEventArg&))
    {
        remove(id, argInfo(subscriber, handler));
    }
    template <class Subscriber>
    void unregist(GBEVENT_ID id, Subscriber* subscriber, void (Subscriber::*handler)())
    {
        remove(id, plainInfo(subscriber, handler));
    }

    void fire(GBEVENT_ID id, const GBEventArg& arg);
    void fire(GBEVENT_ID id);

    // Number of registrations of `id`; 0 when the identifier has no list.
    std::size_t subscriberCount(GBEVENT_ID id) const;

private:
    friend class ans::Singleton<GBEvent, ans::SingletonBase>;
    GBEvent() = default;

    template <class Subscriber>
    static EventInfo argInfo(Subscriber* subscriber, void (Subscriber::*handler)(const GBEventArg&))
    {
        EventInfo info;
        info.subscriber = subscriber;
        info.argHandler = static_cast<ArgHandler>(handler);
        return info;
    }
    template <class Subscriber>
    static EventInfo plainInfo(Subscriber* subscriber, void (Subscriber::*handler)())
    {
        EventInfo info;
        info.subscriber = subscriber;
        info.plainHandler = static_cast<PlainHandler>(handler);
        return info;
    }

    void add(GBEVENT_ID id, const EventInfo& info);
    void remove(GBEVENT_ID id, const EventInfo& info);

    std::map<GBEVENT_ID, std::vector<EventInfo>> m_events;
};
