#pragma once
// Turns the window's events into what the phone's host would have delivered: the mouse is one
// finger, Esc is the back key, typed text goes to the focused text field through the input
// method, Backspace deletes backward and Enter finishes the field. Events that concern the
// host itself (quit, background, foreground, a new size, a lost drawing surface) are handed
// back for the host loop to act on.

#include <vector>

union SDL_Event;

namespace engine {
class Director;
class IMEDispatcher;
}  // namespace engine

namespace desktop {

enum class HostEvent {
    None,
    Quit,
    EnteredBackground,  // minimised or hidden (a lost focus is not the background)
    WillEnterForeground,  // shown again
    Resized,
    SurfaceLost,  // the renderer's targets or device were reset
    Exposed,  // what the window showed was lost (uncovered, restored): draw it again
};

class EventPump {
public:
    // While the pump lives, the input method opens and closes SDL's text input (so key presses
    // become text only while a field is attached).
    EventPump(engine::Director& director, engine::IMEDispatcher& ime);
    ~EventPump();
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

    HostEvent handle(const SDL_Event& event);
    // Handles every queued event; returns the host events among them, in order.
    std::vector<HostEvent> pumpPending();

    bool isInBackground() const { return m_inBackground; }
    bool isFingerDown() const { return m_fingerDown; }

private:
    void handleMouseButton(const SDL_Event& event);
    void handleMouseMotion(const SDL_Event& event);
    void handleKey(const SDL_Event& event);
    HostEvent handleWindow(const SDL_Event& event);
    HostEvent enterBackground();
    HostEvent enterForeground();
    void cancelFinger();

    engine::Director& m_director;
    engine::IMEDispatcher& m_ime;
    bool m_fingerDown = false;
    bool m_inBackground = false;
};

}  // namespace desktop
