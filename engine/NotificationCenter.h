#pragma once
// Named notifications, posted synchronously on the main thread.
//
// An observer is a target (a Ref, used only as an identity: it is not retained, so a target
// removes its observers before it dies), a callback taking the posted object, a name and an
// optional object filter: a filtered observer is called only for posts of that very object.
// The posted object is handed through untouched: it may live on the poster's stack, so the
// centre never retains, releases or autoreleases it.
//
// During a post, an observer removed by an earlier callback is not called any more, and an
// observer added during the post waits for the next post. A target registers a name once;
// adding the same target and name again is ignored. Posts from any thread but the main one
// are refused with a log line: workers hand their news over through MainThreadQueue.

#include "engine/Ref.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class NotificationCenter {
public:
    using Callback = std::function<void(Ref* object)>;

    static NotificationCenter& instance();

    void addObserver(Ref* target, Callback callback, const std::string& name, Ref* object = nullptr);

    template <class Target>
    void addObserver(Target* target, void (Target::*method)(Ref*), const std::string& name, Ref* object = nullptr)
    {
        addObserver(
            static_cast<Ref*>(target), [target, method](Ref* posted) { (target->*method)(posted); }, name, object);
    }

    void removeObserver(Ref* target, const std::string& name);
    // Returns how many observers were removed.
    std::size_t removeAllObservers(Ref* target);

    void postNotification(const std::string& name);
    void postNotification(const std::string& name, Ref* object);

    bool hasObserver(Ref* target, const std::string& name) const;
    std::size_t observerCount(const std::string& name) const;
    // Observers of every name: a screen that forgets to remove its own shows here.
    std::size_t totalObserverCount() const;

private:
    NotificationCenter() = default;

    struct Observer {
        Ref* target;
        Callback callback;
        Ref* filter;
        bool removed = false;
    };
    using ObserverList = std::vector<std::shared_ptr<Observer>>;

    std::map<std::string, ObserverList> m_observers;
};

}  // namespace engine
