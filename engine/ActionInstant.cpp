/*
 * Actions that do their whole work in a single update() call and ignore the progress passed in.
 * Those that change the node do nothing without a target, and the call backs do nothing when their
 * function is empty. Only the visibility actions define a reverse here.
 */
#include "engine/ActionInstant.h"

#include "engine/Node.h"

namespace engine {

Show* Show::create() { return autoreleased(new Show()); }
void Show::update(double)
{
    if (m_target) m_target->setVisible(true);
}
FiniteTimeAction* Show::reverse() const { return Hide::create(); }

Hide* Hide::create() { return autoreleased(new Hide()); }
void Hide::update(double)
{
    if (m_target) m_target->setVisible(false);
}
FiniteTimeAction* Hide::reverse() const { return Show::create(); }

ToggleVisibility* ToggleVisibility::create() { return autoreleased(new ToggleVisibility()); }
// Flips the current state, so the result depends on how often it runs; a second toggle undoes the
// first, which is why reverse() is another toggle.
void ToggleVisibility::update(double)
{
    if (m_target) m_target->setVisible(!m_target->isVisible());
}
FiniteTimeAction* ToggleVisibility::reverse() const { return ToggleVisibility::create(); }

Place* Place::create(const Vec2& position) { return autoreleased(new Place(position)); }
void Place::update(double)
{
    if (m_target) m_target->setPosition(m_position);
}

RemoveSelf* RemoveSelf::create(bool cleanup) { return autoreleased(new RemoveSelf(cleanup)); }
void RemoveSelf::update(double)
{
    if (m_target) m_target->removeFromParent(m_cleanup);
}

// Pairs with the reference taken by keepAlive(); null when the call back was made from a plain
// function.
CallbackAction::~CallbackAction()
{
    if (m_keptAlive) m_keptAlive->release();
}

CallFunc* CallFunc::create(std::function<void()> callback) { return autoreleased(new CallFunc(std::move(callback))); }
void CallFunc::update(double)
{
    if (m_callback) m_callback();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> callback)
{
    return autoreleased(new CallFuncN(std::move(callback)));
}
void CallFuncN::update(double)
{
    if (m_callback) m_callback(m_target);
}

CallFuncND* CallFuncND::create(std::function<void(Node*, void*)> callback, void* data)
{
    return autoreleased(new CallFuncND(std::move(callback), data));
}
// m_data is handed over as a bare pointer: only the object is retained, so the caller must keep
// the data alive.
void CallFuncND::update(double)
{
    if (m_callback) m_callback(m_target, m_data);
}

}  // namespace engine
