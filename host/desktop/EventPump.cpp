#include "host/desktop/EventPump.h"

#include <SDL.h>

#include "engine/Director.h"
#include "engine/IMEDispatcher.h"

namespace desktop {

namespace {

constexpr int kFingerId = 0;

void openTextInput(bool open)
{
    if (open)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

}  // namespace

EventPump::EventPump(engine::Director& director, engine::IMEDispatcher& ime) : m_director(director), m_ime(ime)
{
    // SDL starts with text input on; a key press should only become text for an attached field.
    SDL_StopTextInput();
    m_ime.setKeyboardHandler(openTextInput);
    if (m_ime.attachedDelegate()) SDL_StartTextInput();
}

EventPump::~EventPump() { m_ime.setKeyboardHandler(nullptr); }

std::vector<HostEvent> EventPump::pumpPending()
{
    std::vector<HostEvent> hostEvents;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        const HostEvent hostEvent = handle(event);
        if (hostEvent != HostEvent::None) hostEvents.push_back(hostEvent);
    }
    return hostEvents;
}

HostEvent EventPump::handle(const SDL_Event& event)
{
    switch (event.type) {
        case SDL_QUIT: return HostEvent::Quit;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: handleMouseButton(event); return HostEvent::None;
        case SDL_MOUSEMOTION: handleMouseMotion(event); return HostEvent::None;
        case SDL_KEYDOWN: handleKey(event); return HostEvent::None;
        case SDL_TEXTINPUT: m_ime.dispatchInsertText(event.text.text); return HostEvent::None;
        case SDL_WINDOWEVENT: return handleWindow(event);
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET: return HostEvent::SurfaceLost;
        default: return HostEvent::None;
    }
}

void EventPump::handleMouseButton(const SDL_Event& event)
{
    if (event.button.button != SDL_BUTTON_LEFT) return;
    const float x = static_cast<float>(event.button.x);
    const float y = static_cast<float>(event.button.y);
    engine::TouchDispatcher& touches = m_director.getTouchDispatcher();
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        // A press whose release was never seen (it happened outside the window) ends first.
        if (m_fingerDown) touches.touchEnded(x, y, kFingerId);
        touches.touchBegan(x, y, kFingerId);
        m_fingerDown = true;
    } else if (m_fingerDown) {
        touches.touchEnded(x, y, kFingerId);
        m_fingerDown = false;
    }
}

void EventPump::handleMouseMotion(const SDL_Event& event)
{
    // A hovering mouse is no finger: only a drag moves the touch.
    if (!m_fingerDown) return;
    m_director.getTouchDispatcher().touchMoved(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y),
                                               kFingerId);
}

void EventPump::handleKey(const SDL_Event& event)
{
    switch (event.key.keysym.sym) {
        case SDLK_ESCAPE:
            // Holding the key must not close screen after screen.
            if (!event.key.repeat) m_director.getBackKeyDispatcher().backKeyClicked();
            break;
        case SDLK_BACKSPACE: m_ime.dispatchDeleteBackward(); break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: m_ime.dispatchInsertText("\n"); break;
        default: break;
    }
}

HostEvent EventPump::handleWindow(const SDL_Event& event)
{
    switch (event.window.event) {
        // Only a window out of sight is the background: a player who clicks another window
        // while waiting for a turn still watches the table.
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: return enterBackground();
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: return enterForeground();
        case SDL_WINDOWEVENT_FOCUS_LOST: cancelFinger(); return HostEvent::None;
        case SDL_WINDOWEVENT_SIZE_CHANGED: return HostEvent::Resized;
        case SDL_WINDOWEVENT_EXPOSED: return HostEvent::Exposed;
        case SDL_WINDOWEVENT_CLOSE: return HostEvent::Quit;
        default: return HostEvent::None;
    }
}

HostEvent EventPump::enterBackground()
{
    // A minimised window is hidden too: the application hears of it once.
    if (m_inBackground) return HostEvent::None;
    m_inBackground = true;
    cancelFinger();
    return HostEvent::EnteredBackground;
}

void EventPump::cancelFinger()
{
    // The release would happen where this window no longer hears it.
    if (!m_fingerDown) return;
    m_director.getTouchDispatcher().cancelAllTouches();
    m_fingerDown = false;
}

HostEvent EventPump::enterForeground()
{
    if (!m_inBackground) return HostEvent::None;
    m_inBackground = false;
    return HostEvent::WillEnterForeground;
}

}  // namespace desktop
