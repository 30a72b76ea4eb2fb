/*
 * Passes back key presses to registered handlers. Each handler points back to its dispatcher, so
 * whichever is destroyed first undoes the link and neither keeps a dangling pointer.
 */
#include "engine/BackKeyDispatcher.h"

namespace engine {

BackKeyHandler::~BackKeyHandler()
{
    if (m_dispatcher) m_dispatcher->removeHandler(this);
}

BackKeyDispatcher::~BackKeyDispatcher() { removeAllHandlers(); }

void BackKeyDispatcher::addHandler(BackKeyHandler* handler)
{
    if (!handler || isRegistered(handler)) return;
    m_handlers.add(handler, 0, Options{}, false);
    handler->m_dispatcher = this;
}

void BackKeyDispatcher::removeHandler(BackKeyHandler* handler)
{
    if (!handler) return;
    m_handlers.remove(handler);
    // The check leaves alone a link to another dispatcher.
    if (handler->m_dispatcher == this) handler->m_dispatcher = nullptr;
}

void BackKeyDispatcher::removeAllHandlers()
{
    // Links are cleared while the list can still be walked.
    for (BackKeyHandler* handler : m_handlers.handlers()) handler->m_dispatcher = nullptr;
    m_handlers.removeAll();
}

bool BackKeyDispatcher::isRegistered(const BackKeyHandler* handler) const { return m_handlers.contains(handler); }

bool BackKeyDispatcher::backKeyClicked()
{
    bool heard = false;
    DispatchList<BackKeyHandler, Options>::Pass pass(m_handlers);
    m_handlers.forEach([&heard](auto& entry) {
        entry.handler->keyBackClicked();
        heard = true;
        // False lets the press go on to the next handler.
        return false;
    });
    return heard;
}

}  // namespace engine
