#pragma once
// The players' input as the window would deliver it: each event is put on SDL's event queue,
// so the host's own input mapping (EventPump) turns it into touches, the back key, text and
// the background, exactly as it does for a person at the window. Works with a window and
// offscreen alike (the event queue needs no display).

#include <cstdint>

#include "host/autoplay/InputEvent.h"

union SDL_Event;

namespace desktop {

class SdlInput : public autoplay::InputSink {
public:
    // `windowId` is the window the events say they come from; 0 offscreen.
    explicit SdlInput(std::uint32_t windowId = 0);
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    void deliver(const autoplay::InputEvent& event) override;
    // Events SDL would not take (its queue full or not running).
    unsigned lost() const { return m_lost; }

private:
    void push(SDL_Event& event);
    void pushMouse(std::uint32_t type, const engine::Vec2& designPoint);
    void pushKey(int key);
    void pushText(const std::string& text);
    void pushWindow(std::uint8_t windowEvent);

    std::uint32_t m_windowId;
    bool m_eventsStarted = false;
    unsigned m_lost = 0;
};

}  // namespace desktop
