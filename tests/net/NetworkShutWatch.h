/*
 * Observes the network-shut notification for the tests, registering under its own address, so it
 * must exist before the event under test; the destructor unregisters before the captured `this`
 * dangles.
 */
#pragma once
// Counts the lost-connection notifications posted while it lives.

#include "core/Notifications.h"
#include "engine/NotificationCenter.h"

class NetworkShutWatch : public engine::Ref {
public:
    NetworkShutWatch()
    {
        engine::NotificationCenter::instance().addObserver(
            this, [this](engine::Ref*) { ++m_count; }, notice::MSG_UI_ANS_NETWORKSHUT);
    }
    ~NetworkShutWatch() override { engine::NotificationCenter::instance().removeAllObservers(this); }

    int count() const { return m_count; }

private:
    int m_count = 0;
};
