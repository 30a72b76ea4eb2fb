#pragma once
// Hands touches to handlers.
//
// Targeted handlers are asked one by one, the lowest priority number first; among handlers of
// the same priority the one registered last is asked first (so a dialog's own menus, which
// register after the dialog, get its touches before the dialog's blocking handler does). A
// targeted handler that claims a touch when it begins (onTouchBegan returns true) receives
// its moves, end or cancellation; if it also swallows, no later handler hears of that touch.
// Standard handlers then receive every touch that was not swallowed.
//
// Injected points are window (frame) pixels, y down; handlers see design points, y up.

#include "engine/DispatchList.h"
#include "engine/Touch.h"

#include <map>
#include <set>
#include <vector>

namespace engine {

class TouchDispatcher;

class TouchHandler {
public:
    virtual ~TouchHandler();

    // Targeted handling, one touch at a time.
    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);

    // Standard handling, every touch not swallowed.
    virtual void onTouchesBegan(const std::vector<Touch*>& touches);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches);

protected:
    TouchHandler() = default;
    TouchHandler(const TouchHandler&) = delete;
    TouchHandler& operator=(const TouchHandler&) = delete;

private:
    friend class TouchDispatcher;
    TouchDispatcher* m_dispatcher = nullptr;
};

class TouchDispatcher {
public:
    TouchDispatcher() = default;
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;
    ~TouchDispatcher();

    // A handler is registered once; registering it again (of either kind) is ignored until
    // it is removed.
    void addTargetedHandler(TouchHandler* handler, int priority, bool swallowsTouches);
    void addStandardHandler(TouchHandler* handler, int priority);
    void removeHandler(TouchHandler* handler);
    void removeAllHandlers();
    bool isRegistered(const TouchHandler* handler) const;
    // The priority a handler is registered with; 0 when it is not registered.
    int getPriority(const TouchHandler* handler) const;

    // While disabled (during scene transitions) touches are tracked but not delivered.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    // Injection, in window pixels; `id` tells fingers apart.
    void touchBegan(float x, float y, int id = 0);
    void touchMoved(float x, float y, int id = 0);
    void touchEnded(float x, float y, int id = 0);
    void touchCancelled(float x, float y, int id = 0);
    // Cancels every touch still down (the window lost focus, the scene was torn down).
    void cancelAllTouches();

private:
    enum class Phase { Began, Moved, Ended, Cancelled };
    struct TargetedOptions {
        bool swallows = false;
        std::set<Touch*> claimed;
    };
    struct StandardOptions {};

    void dispatch(Phase phase, Touch* touch);
    bool dispatchTargeted(Phase phase, Touch* touch);
    void dispatchStandard(Phase phase, Touch* touch);
    void finishTouch(Phase phase, int id, float x, float y);

    DispatchList<TouchHandler, TargetedOptions> m_targeted;
    DispatchList<TouchHandler, StandardOptions> m_standard;
    std::map<int, Touch*> m_touches;
    bool m_enabled = true;
};

}  // namespace engine
