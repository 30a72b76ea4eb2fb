#pragma once
// The device's back key. Every registered handler hears each press, in the order the handlers
// were registered: a screen and the popup it holds (the lobby and its level-change screen)
// each do their part of closing, so the key is not consumed by the first one.

#include "engine/DispatchList.h"

namespace engine {

class BackKeyDispatcher;

class BackKeyHandler {
public:
    virtual ~BackKeyHandler();
    virtual void keyBackClicked() = 0;

protected:
    BackKeyHandler() = default;
    BackKeyHandler(const BackKeyHandler&) = delete;
    BackKeyHandler& operator=(const BackKeyHandler&) = delete;

private:
    friend class BackKeyDispatcher;
    BackKeyDispatcher* m_dispatcher = nullptr;
};

class BackKeyDispatcher {
public:
    BackKeyDispatcher() = default;
    BackKeyDispatcher(const BackKeyDispatcher&) = delete;
    BackKeyDispatcher& operator=(const BackKeyDispatcher&) = delete;
    ~BackKeyDispatcher();

    void addHandler(BackKeyHandler* handler);
    void removeHandler(BackKeyHandler* handler);
    void removeAllHandlers();
    bool isRegistered(const BackKeyHandler* handler) const;

    // Injection: one press of the back key. Returns whether any handler heard it.
    bool backKeyClicked();

private:
    struct Options {};
    DispatchList<BackKeyHandler, Options> m_handlers;
};

}  // namespace engine
