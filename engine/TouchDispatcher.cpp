/*
 * Turns injected finger events into Touch objects kept by id and hands each phase to the
 * registered handlers. A begin creates the touch and a move updates it; end and cancel share one
 * path that takes it out of the map, delivers the last phase and releases it. Targeted handlers
 * come first, and standard ones hear a touch only when no targeted handler swallowed it. Handlers
 * and dispatcher hold plain pointers to each other, so whichever is destroyed first clears the
 * other's.
 */
#include "engine/TouchDispatcher.h"

#include "engine/Director.h"

namespace engine {

TouchHandler::~TouchHandler()
{
    if (m_dispatcher) m_dispatcher->removeHandler(this);
}

// Not claiming is the default, so a targeted handler that overrides only the later callbacks never
// receives them.
bool TouchHandler::onTouchBegan(Touch*) { return false; }
void TouchHandler::onTouchMoved(Touch*) {}
void TouchHandler::onTouchEnded(Touch*) {}
void TouchHandler::onTouchCancelled(Touch*) {}
void TouchHandler::onTouchesBegan(const std::vector<Touch*>&) {}
void TouchHandler::onTouchesMoved(const std::vector<Touch*>&) {}
void TouchHandler::onTouchesEnded(const std::vector<Touch*>&) {}
void TouchHandler::onTouchesCancelled(const std::vector<Touch*>&) {}

TouchDispatcher::~TouchDispatcher()
{
    // Cancelling comes first, while handlers are still linked and can hear it. A back pointer left
    // set would make a handler that outlives the dispatcher call into it from its destructor.
    cancelAllTouches();
    for (TouchHandler* handler : m_targeted.handlers()) handler->m_dispatcher = nullptr;
    for (TouchHandler* handler : m_standard.handlers()) handler->m_dispatcher = nullptr;
}

void TouchDispatcher::addTargetedHandler(TouchHandler* handler, int priority, bool swallowsTouches)
{
    if (!handler || isRegistered(handler)) return;
    TargetedOptions options;
    options.swallows = swallowsTouches;
    m_targeted.add(handler, priority, options, true);
    handler->m_dispatcher = this;
}

void TouchDispatcher::addStandardHandler(TouchHandler* handler, int priority)
{
    if (!handler || isRegistered(handler)) return;
    m_standard.add(handler, priority, StandardOptions{}, true);
    handler->m_dispatcher = this;
}

void TouchDispatcher::removeHandler(TouchHandler* handler)
{
    if (!handler) return;
    m_targeted.remove(handler);
    m_standard.remove(handler);
    if (handler->m_dispatcher == this) handler->m_dispatcher = nullptr;
}

void TouchDispatcher::removeAllHandlers()
{
    // The lists are the only way to reach the handlers, so the links are cut before the lists are
    // emptied.
    for (TouchHandler* handler : m_targeted.handlers()) handler->m_dispatcher = nullptr;
    for (TouchHandler* handler : m_standard.handlers()) handler->m_dispatcher = nullptr;
    m_targeted.removeAll();
    m_standard.removeAll();
}

bool TouchDispatcher::isRegistered(const TouchHandler* handler) const
{
    return m_targeted.contains(handler) || m_standard.contains(handler);
}

int TouchDispatcher::getPriority(const TouchHandler* handler) const
{
    // 0 is also a valid priority, so only isRegistered tells whether a handler is there.
    if (auto* entry = m_targeted.findLive(handler)) return entry->priority;
    if (auto* entry = m_standard.findLive(handler)) return entry->priority;
    return 0;
}

void TouchDispatcher::touchBegan(float x, float y, int id)
{
    // A finger that is already down cannot begin again: the earlier touch was lost somewhere
    // (a missed release), so it is cancelled before the new one starts.
    if (m_touches.count(id)) finishTouch(Phase::Cancelled, id, x, y);
    const Vec2 frame(x, y);
    auto* touch = new Touch(id, frame, Director::instance().convertToGL(frame));
    // The map owns the creation reference, which finishTouch gives back.
    m_touches[id] = touch;
    dispatch(Phase::Began, touch);
}

void TouchDispatcher::touchMoved(float x, float y, int id)
{
    auto found = m_touches.find(id);
    // Unknown ids are ignored, such as a finger still moving after cancelAllTouches.
    if (found == m_touches.end()) return;
    const Vec2 frame(x, y);
    found->second->moveTo(frame, Director::instance().convertToGL(frame));
    dispatch(Phase::Moved, found->second);
}

void TouchDispatcher::touchEnded(float x, float y, int id) { finishTouch(Phase::Ended, id, x, y); }

void TouchDispatcher::touchCancelled(float x, float y, int id) { finishTouch(Phase::Cancelled, id, x, y); }

void TouchDispatcher::cancelAllTouches()
{
    // Starts again from the first entry each round, because finishTouch erases it and callbacks
    // may change the map too.
    while (!m_touches.empty()) {
        Touch* touch = m_touches.begin()->second;
        const Vec2 frame = touch->getLocationInView();
        finishTouch(Phase::Cancelled, touch->getId(), frame.x, frame.y);
    }
}

void TouchDispatcher::finishTouch(Phase phase, int id, float x, float y)
{
    auto found = m_touches.find(id);
    if (found == m_touches.end()) return;
    Touch* touch = found->second;
    // Leaves the map before any callback runs, so a handler that cancels all touches cannot finish
    // this one twice.
    m_touches.erase(found);
    const Vec2 frame(x, y);
    touch->moveTo(frame, Director::instance().convertToGL(frame));
    dispatch(phase, touch);
    // Dispatch skips the handlers while disabled, leaving claims behind. A later Touch allocated
    // at the same address would then pass as claimed.
    m_targeted.forEveryEntry([touch](auto& entry) { entry.options.claimed.erase(touch); });
    touch->release();
}

void TouchDispatcher::dispatch(Phase phase, Touch* touch)
{
    if (!m_enabled) return;
    // Keeps the touch alive when a callback finishes it: a move handler calling cancelAllTouches
    // makes finishTouch drop the map's reference, and this one remains until the pass is over.
    touch->retain();
    {
        DispatchList<TouchHandler, TargetedOptions>::Pass targetedPass(m_targeted);
        DispatchList<TouchHandler, StandardOptions>::Pass standardPass(m_standard);
        if (!dispatchTargeted(phase, touch)) dispatchStandard(phase, touch);
    }
    touch->release();
}

bool TouchDispatcher::dispatchTargeted(Phase phase, Touch* touch)
{
    bool swallowed = false;
    m_targeted.forEach([&](auto& entry) {
        TouchHandler* handler = entry.handler;
        auto& claimed = entry.options.claimed;
        if (phase == Phase::Began) {
            if (!handler->onTouchBegan(touch)) return false;
            claimed.insert(touch);
        } else {
            // Later phases go only to handlers that claimed the begin.
            if (!claimed.count(touch)) return false;
            if (phase != Phase::Moved) claimed.erase(touch);
            if (phase == Phase::Moved) handler->onTouchMoved(touch);
            if (phase == Phase::Ended) handler->onTouchEnded(touch);
            if (phase == Phase::Cancelled) handler->onTouchCancelled(touch);
        }
        // Returning true ends the walk. If A claims without swallowing and B after it claims and
        // swallows, both hear the touch, but later targeted handlers and the standard ones do not.
        swallowed = entry.options.swallows;
        return swallowed;
    });
    return swallowed;
}

void TouchDispatcher::dispatchStandard(Phase phase, Touch* touch)
{
    // Touches are injected one at a time, so the list holds exactly one.
    const std::vector<Touch*> touches{touch};
    m_standard.forEach([&](auto& entry) {
        TouchHandler* handler = entry.handler;
        switch (phase) {
            case Phase::Began: handler->onTouchesBegan(touches); break;
            case Phase::Moved: handler->onTouchesMoved(touches); break;
            case Phase::Ended: handler->onTouchesEnded(touches); break;
            case Phase::Cancelled: handler->onTouchesCancelled(touches); break;
        }
        return false;
    });
}

}  // namespace engine
